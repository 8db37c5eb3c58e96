# The plug-in loads on a machine that has only a desktop's run-time libraries (glibc, libstdc++,
# X11, GL, ALSA, FreeType, fontconfig, libpng, zlib): every other library it links comes in from
# its static archive (Debian's archives are position-independent). What the plug-in loads at run
# time by name (SQLite, libsndfile) is not linked at all.

# Abseil's imported targets name its shared libraries: each is pointed at its static archive.
function(velmora_link_absl_statically)
  get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY IMPORTED_TARGETS)
  foreach(target IN LISTS targets)
    if(NOT target MATCHES "^absl::")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "SHARED_LIBRARY")
      continue()
    endif()
    get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
    foreach(configuration IN LISTS configurations)
      get_target_property(location ${target} IMPORTED_LOCATION_${configuration})
      string(REGEX REPLACE "\\.so(\\.[0-9]+)*$" ".a" archive "${location}")
      if(NOT EXISTS "${archive}")
        message(FATAL_ERROR "${target}: no static archive ${archive} (libabsl-dev ships them)")
      endif()
      set_target_properties(${target} PROPERTIES IMPORTED_LOCATION_${configuration} "${archive}")
    endforeach()
  endforeach()
endfunction()

# The full path of a library's static archive, found by its file name.
function(velmora_find_static_archive variable archive_name)
  find_library(${variable} NAMES ${archive_name} REQUIRED NO_CACHE)
  set(${variable} ${${variable}} PARENT_SCOPE)
endfunction()
