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

# Each face with the name of its folder: hosts look for VST3 bundles in "vst3", VST2 plug-ins in "vst".
foreach(face_and_folder VST3:vst3 VST2:vst)
  string(REPLACE ":" ";" face_and_folder "${face_and_folder}")
  list(GET face_and_folder 0 face)
  list(GET face_and_folder 1 folder)
  set(dir "${TESSARY_${face}_DIR}")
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
  set(${face}_DIR "${dir}")
endforeach()

# file(INSTALL) puts DESTDIR in front itself; the strip and the link need it spelt out, and the link
# leads to where the binary will be once the staged files are in place.
file(INSTALL "${TESSARY_BUNDLE}" DESTINATION "${VST3_DIR}" USE_SOURCE_PERMISSIONS)
set(binary "${VST3_DIR}/Tessary.vst3/Contents/x86_64-linux/Tessary.so")
# The symbols a debugger wants stay in the build; the installed binary keeps only what loading needs.
if(TESSARY_STRIP)
  execute_process(COMMAND "${TESSARY_STRIP}" --strip-unneeded "$ENV{DESTDIR}${binary}" RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "Cannot strip $ENV{DESTDIR}${binary}")
  endif()
endif()
if(NOT TESSARY_NO_VST2)
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${VST2_DIR}")
  file(CREATE_LINK "${binary}" "$ENV{DESTDIR}${VST2_DIR}/Tessary.so" SYMBOLIC)
  message(STATUS "Linked: $ENV{DESTDIR}${VST2_DIR}/Tessary.so -> ${binary}")
endif()
