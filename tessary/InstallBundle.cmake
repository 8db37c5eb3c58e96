# Install step of the plug-in: copies Tessary.vst3 into a VST3 folder, strips its binary, and links
# Tessary.so in a VST2 folder to the installed bundle's binary (one binary with two faces; through
# the link it still finds its bundle's resources).
#
# The folders: VELMORA_VST3_INSTALL_DIR and VELMORA_VST2_INSTALL_DIR when they were set (relative
# ones below the install prefix); otherwise, for an install given no prefix of its own and no
# DESTDIR, the user's folders where Linux hosts look, ~/.vst3 and ~/.vst; with a prefix (or a
# DESTDIR, as packaging does) the system's, <prefix>/lib/vst3 and <prefix>/lib/vst.
# Set by the generated install code: TESSARY_BUNDLE, TESSARY_VST3_DIR, TESSARY_VST2_DIR,
# TESSARY_CONFIGURED_PREFIX, TESSARY_DEFAULT_PREFIX (it was CMake's default), TESSARY_NO_VST2, TESSARY_STRIP.
set(user_install FALSE)
if(TESSARY_DEFAULT_PREFIX AND CMAKE_INSTALL_PREFIX STREQUAL TESSARY_CONFIGURED_PREFIX AND "$ENV{DESTDIR}" STREQUAL "")
  set(user_install TRUE)
endif()
if(user_install AND "$ENV{HOME}" STREQUAL "")
  message(FATAL_ERROR "No HOME to install Tessary.vst3 for: give a prefix (cmake --install ... --prefix /usr)")
endif()

foreach(face VST3 VST2)
  set(dir "${TESSARY_${face}_DIR}")
  string(TOLOWER "${face}" folder)
  if(dir STREQUAL "")
    if(user_install)
      set(dir "$ENV{HOME}/.${folder}")
    else()
      set(dir "lib/${folder}")
    endif()
  endif()
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(${face}_DIR "$ENV{DESTDIR}${dir}")
endforeach()

file(INSTALL "${TESSARY_BUNDLE}" DESTINATION "${VST3_DIR}" USE_SOURCE_PERMISSIONS)
set(binary "${VST3_DIR}/Tessary.vst3/Contents/x86_64-linux/Tessary.so")
# The symbols a debugger wants stay in the build; the installed binary keeps only what loading needs.
if(TESSARY_STRIP)
  execute_process(COMMAND "${TESSARY_STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "Cannot strip ${binary}")
  endif()
endif()
if(NOT TESSARY_NO_VST2)
  file(MAKE_DIRECTORY "${VST2_DIR}")
  file(CREATE_LINK "${binary}" "${VST2_DIR}/Tessary.so" SYMBOLIC)
  message(STATUS "Linked: ${VST2_DIR}/Tessary.so")
endif()
