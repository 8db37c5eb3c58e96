# JUCE, compiled once per build as one static library (velmora_juce) from Debian's JUCE CMake package.
# Every plug-in library that needs JUCE links this one target, so the modules are built a single time
# and the plug-in carries one copy of them. Only the modules the plug-in uses; never JUCE's VST3
# wrapper or plug-in hosting: they compile their own copy of the VST3 SDK, which would clash with
# velmora_vst3sdk in one binary.

find_package(JUCE 7.0.5 CONFIG REQUIRED)

set(VELMORA_JUCE_MODULES
  juce::juce_core juce::juce_events juce::juce_data_structures
  juce::juce_graphics juce::juce_gui_basics
  juce::juce_audio_basics juce::juce_audio_formats)

# Builds the modules into a static library named `name`. Consumers get the modules' include folders
# and the same configuration flags (a different JUCE_* flag in one translation unit breaks the ODR).
function(velmora_juce_library name)
  add_library(${name} STATIC)
  target_link_libraries(${name} PRIVATE ${VELMORA_JUCE_MODULES})
  # Debian's JUCE decodes images with the system's libpng and libjpeg.
  target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  target_compile_definitions(${name}
    PUBLIC
      JUCE_STANDALONE_APPLICATION=0
      JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
      # No network stack and no web views: the plug-in reads local files only.
      JUCE_USE_CURL=0
      JUCE_WEB_BROWSER=0
      JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
      # A nested message loop inside a host call re-enters the host: menus and dialogs are asynchronous.
      JUCE_MODAL_LOOPS_PERMITTED=0
      # WAV, AIFF and MP3 only: Debian's JUCE takes FLAC and Ogg from system libraries we do not need.
      JUCE_USE_MP3AUDIOFORMAT=1
      JUCE_USE_FLAC=0
      JUCE_USE_OGGVORBIS=0
      JUCE_DISPLAY_SPLASH_SCREEN=0
      JUCE_REPORT_APP_USAGE=0
      JUCE_CHECK_MEMORY_LEAKS=0
    INTERFACE
      $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  # Third-party code: no warnings of ours.
  target_compile_options(${name} PRIVATE -w)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

velmora_juce_library(velmora_juce)
