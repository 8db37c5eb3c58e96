# Install step: links Tessary.so in the VST2 folder to the installed bundle's binary. Folders
# relative to the install prefix are taken below it (and below DESTDIR when one is set).
foreach(dir TESSARY_VST3_DIR TESSARY_VST2_DIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
  set(${dir} "$ENV{DESTDIR}${${dir}}")
endforeach()
file(MAKE_DIRECTORY "${TESSARY_VST2_DIR}")
file(CREATE_LINK "${TESSARY_VST3_DIR}/Tessary.vst3/Contents/x86_64-linux/Tessary.so" "${TESSARY_VST2_DIR}/Tessary.so"
  SYMBOLIC)
message(STATUS "Linked: ${TESSARY_VST2_DIR}/Tessary.so")
