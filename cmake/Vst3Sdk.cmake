# The VST3 SDK, compiled once as one static library (velmora_vst3sdk) for every target that needs
# it. The sources come from the copy that Debian ships inside JUCE's modules; JUCE's own VST3 code
# is not used, only the SDK files.

set(VELMORA_VST3_SDK_DIR "/usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK"
    CACHE PATH "Root of the VST3 SDK (the folder holding base, pluginterfaces and public.sdk)")

if(NOT EXISTS "${VELMORA_VST3_SDK_DIR}/public.sdk/source/vst/vstparameters.cpp")
  message(FATAL_ERROR "VST3 SDK not found in ${VELMORA_VST3_SDK_DIR} (install juce-modules-source)")
endif()

set(VELMORA_VST3_SDK_SOURCES
  # Interfaces: identifiers, FUnknown, string helpers.
  pluginterfaces/base/conststringtable.cpp
  pluginterfaces/base/coreiids.cpp
  pluginterfaces/base/funknown.cpp
  pluginterfaces/base/ustring.cpp
  # Base: FObject, strings, streams, buffers, the update handler and its lock.
  base/source/baseiids.cpp
  base/source/fbuffer.cpp
  base/source/fdebug.cpp
  base/source/fobject.cpp
  base/source/fstreamer.cpp
  base/source/fstring.cpp
  base/source/updatehandler.cpp
  base/thread/source/flock.cpp
  # The plug-in side helpers: component, edit controller, parameters, buses, views, streams.
  public.sdk/source/common/memorystream.cpp
  public.sdk/source/common/pluginview.cpp
  public.sdk/source/vst/vstbus.cpp
  public.sdk/source/vst/vstcomponent.cpp
  public.sdk/source/vst/vstcomponentbase.cpp
  public.sdk/source/vst/vsteditcontroller.cpp
  public.sdk/source/vst/vstinitiids.cpp
  public.sdk/source/vst/vstparameters.cpp
  public.sdk/source/vst/vstpresetfile.cpp
  # Host-side classes (attribute lists, messages, host application) that tests act as a host with.
  public.sdk/source/vst/hosting/hostclasses.cpp
  public.sdk/source/vst/hosting/pluginterfacesupport.cpp)
# The plug-in factory sources are not part of this copy of the SDK.

list(TRANSFORM VELMORA_VST3_SDK_SOURCES PREPEND "${VELMORA_VST3_SDK_DIR}/")
# This copy defines no identifier of the view interfaces (the sources that would are missing), yet
# the view helper above uses them: they are defined here, once, inside the SDK's library.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/velmora_vst3sdk_view_iids.cpp" CONTENT
"#include \"pluginterfaces/gui/iplugview.h\"
namespace Steinberg {
DEF_CLASS_IID (IPlugView)
DEF_CLASS_IID (IPlugFrame)
namespace Linux {
DEF_CLASS_IID (IEventHandler)
DEF_CLASS_IID (ITimerHandler)
DEF_CLASS_IID (IRunLoop)
}
}
")
list(APPEND VELMORA_VST3_SDK_SOURCES "${CMAKE_BINARY_DIR}/velmora_vst3sdk_view_iids.cpp")
add_library(velmora_vst3sdk STATIC ${VELMORA_VST3_SDK_SOURCES})
target_include_directories(velmora_vst3sdk SYSTEM PUBLIC "${VELMORA_VST3_SDK_DIR}")
# Every includer must see the same configuration of the SDK's debug helpers; the release one keeps
# its assertions and debug output out of the host.
target_compile_definitions(velmora_vst3sdk PUBLIC RELEASE=1)
# Third-party code: no warnings of ours.
target_compile_options(velmora_vst3sdk PRIVATE -w)
target_link_libraries(velmora_vst3sdk PUBLIC Threads::Threads)
