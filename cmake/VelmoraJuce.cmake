# JUCE, compiled once per build as a static library from Debian's JUCE CMake package.
#
# velmora_juce holds the modules the plug-in uses; every plug-in library that needs JUCE links this
# one target, so the plug-in carries one copy of them. Never JUCE's VST3 wrapper or plug-in hosting
# in it: they compile their own copy of the VST3 SDK, which would clash with velmora_vst3sdk in one
# binary. The test host has a JUCE build of its own, with the hosting (testhost/).
#
# In the sanitizer build JUCE is compiled without instrumentation and without debug information:
# it is third-party code, instrumenting it triples its compile time, and uninstrumented code runs
# fine beside the sanitizers' run-time. The ThreadSanitizer build keeps it instrumented, since
# that sanitizer must see every synchronisation to be right.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

# The configuration every JUCE build of ours shares (a different JUCE_* flag in one translation unit
# breaks the one-definition rule, so consumers get the same ones).
set(VELMORA_JUCE_COMMON_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  # No network stack and no web views: only local files are read.
  JUCE_USE_CURL=0
  JUCE_WEB_BROWSER=0
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  # Debian's JUCE takes FLAC and Ogg from system libraries we do not need.
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_CHECK_MEMORY_LEAKS=0)

# Builds JUCE modules into the static library `name`.
#   MODULES      juce::juce_* targets
#   DEFINITIONS  JUCE_* settings besides the common ones
#   RUNTIME_JPEG JUCE's JPEG codec calls libjpeg through basictools' run-time loader, so the binary
#                does not need libjpeg (the plug-in); otherwise it links the system's libjpeg
#   RUNTIME_GL   JUCE's OpenGL calls reach libGL through jumps that load it at the first call
#                (basictools/platform/gl), so a binary that opens no OpenGL view maps neither it nor
#                the X11 libraries it needs; in the library itself, they come before libGL on the
#                link line
#   RUNTIME_FREETYPE_PNG_ZLIB  JUCE's fonts, PNG codec and compressed streams call FreeType, libpng
#                and zlib through basictools' forwarders, which load them at first need; basictools
#                comes before the modules' own libraries on the link line, so a binary linked with
#                --as-needed does not need them
function(velmora_juce_library name)
  cmake_parse_arguments(ARG "RUNTIME_JPEG;RUNTIME_GL;RUNTIME_FREETYPE_PNG_ZLIB" ""
    "MODULES;DEFINITIONS;PRIVATE_MODULES" ${ARGN})
  add_library(${name} STATIC)
  # JUCE's child process closes the pipe of the child's output twice, once through the stream fdopen
  # made of it: every fdopen of a binary over this library gives the stream a descriptor of its own
  # (basictools/platform/StreamDescriptor.cpp).
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/basictools/platform/StreamDescriptor.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/basictools/platform/StreamDescriptor.cpp PROPERTIES
    SKIP_UNITY_BUILD_INCLUSION ON)
  # The wrapper is named too, so that the linker takes it from the archive (lld does not for --wrap).
  target_link_options(${name} INTERFACE "LINKER:--wrap=fdopen" "LINKER:--undefined=__wrap_fdopen")
  if(ARG_RUNTIME_FREETYPE_PNG_ZLIB)
    target_link_libraries(${name} PRIVATE basictools)
  endif()
  if(ARG_RUNTIME_GL)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/basictools/platform/gl/RuntimeGl.cpp)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/basictools/platform/gl/RuntimeGl.cpp PROPERTIES
      SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_libraries(${name} PUBLIC ${CMAKE_DL_LIBS})
  endif()
  # PRIVATE_MODULES are compiled in, but their availability flags are not handed to consumers.
  # Only for modules whose flag no other module reads on this platform (juce_opengl's is read on
  # Apple systems only): consumers then keep their definitions, and adding such a module does not
  # rebuild every JUCE consumer. A unit that uses one includes its header directly.
  set(hidden "^$")
  foreach(module IN LISTS ARG_PRIVATE_MODULES)
    string(REPLACE "juce::" "" bare ${module})
    set(hidden "${hidden}|^JUCE_MODULE_AVAILABLE_${bare}=")
  endforeach()
  target_link_libraries(${name} PRIVATE ${ARG_MODULES} ${ARG_PRIVATE_MODULES})
  # Debian's JUCE decodes images with the system's libpng and libjpeg.
  if(ARG_RUNTIME_FREETYPE_PNG_ZLIB)
    target_include_directories(${name} PRIVATE ${PNG_INCLUDE_DIRS})
  else()
    target_link_libraries(${name} PUBLIC PNG::PNG)
  endif()
  if(ARG_RUNTIME_JPEG)
    target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/basictools/platform/jpeg)
    target_link_libraries(${name} PRIVATE basictools)
  else()
    target_link_libraries(${name} PUBLIC JPEG::JPEG)
  endif()
  target_compile_definitions(${name}
    PUBLIC ${VELMORA_JUCE_COMMON_DEFINITIONS} ${ARG_DEFINITIONS}
    INTERFACE $<FILTER:$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>,EXCLUDE,${hidden}>)
  target_include_directories(${name} SYSTEM INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  # Third-party code: no warnings of ours.
  target_compile_options(${name} PRIVATE -w)
  if(VELMORA_SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=all -g0)
  endif()
  # Extra flags for JUCE alone, e.g. "-O1" where our own code builds unoptimised: the editor tests
  # spend most of their time painting in JUCE.
  if(VELMORA_JUCE_FLAGS)
    separate_arguments(juce_flags UNIX_COMMAND "${VELMORA_JUCE_FLAGS}")
    target_compile_options(${name} PRIVATE ${juce_flags})
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

velmora_juce_library(velmora_juce RUNTIME_JPEG RUNTIME_GL RUNTIME_FREETYPE_PNG_ZLIB
  MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
    juce::juce_audio_basics juce::juce_audio_formats
  # The editor's root view draws through an OpenGL context.
  PRIVATE_MODULES
    juce::juce_opengl
    # The spectrum displays' real FFT.
    juce::juce_dsp
  DEFINITIONS
    JUCE_STANDALONE_APPLICATION=0
    # A nested message loop inside a host call re-enters the host: menus and dialogs are asynchronous.
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_USE_MP3AUDIOFORMAT=1)
