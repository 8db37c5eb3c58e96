# The clean-log gate's own test: writes one line into the plug-in's log file where the plug-in
# would (Velmora/Velmora.log in $XDG_STATE_HOME, else in ~/.local/state), in the plug-in's format.
#   -DCATEGORY=name -DLEVEL=name -DTEXT=text
if(NOT "$ENV{XDG_STATE_HOME}" STREQUAL "")
  set(folder "$ENV{XDG_STATE_HOME}/Velmora")
else()
  set(folder "$ENV{HOME}/.local/state/Velmora")
endif()
file(MAKE_DIRECTORY "${folder}")
string(LENGTH "${CATEGORY}" category_length)
string(LENGTH "${LEVEL}" level_length)
math(EXPR category_pad "11 - ${category_length}")
math(EXPR level_pad "7 - ${level_length}")
string(REPEAT " " ${category_pad} category_blanks)
string(REPEAT " " ${level_pad} level_blanks)
file(APPEND "${folder}/Velmora.log"
  "|        12 | T    1 | ${CATEGORY}${category_blanks} | ${LEVEL}${level_blanks} | ${TEXT}\n")
