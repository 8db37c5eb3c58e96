# Runs the test host once and checks its exit code and output.
#   -DHOST=path -DARGS="a;b;c" -DEXIT=code -DOUTPUT=regex [-DLINES=n: at most n output lines]
#   [-DREPORT=path: the output is kept there too]
#   [-DPREFS="name=value;...": the plug-in's preferences file, written into the program-data folder
#    ($XDG_DATA_HOME/Velmora/tmp/plugin.pref.xml) before the run: numbers are float preferences,
#    other texts string preferences]
#   [-DCLEAN_LOG=ON: the plug-in's log file (Velmora/Velmora.log in $XDG_STATE_HOME, else in
#    ~/.local/state), removed before the run, must hold no line at warning level or above after it
#    (the plug-in copies its lines to the host's output only on a terminal, which CTest never gives);
#    -DLOG_ALLOWED=regex lets the lines that match it through]
#   [-DPRIVATE_LOG=ON, with CLEAN_LOG: the plug-in wrote that log file, and it and every rotated one
#    are the user's alone (mode 600)]
#   [-DSETUP=path: a program run first, in the same environment (e.g. one that writes a preset
#    library into the program data); the run fails when it does]
#   [-DLAUNCHER=path[;arguments]: the host runs through this program (own-display.sh --screen WxH: a
#    display of its own)]
#   [-DFRESH="path;...": removed before the run (a home folder that is not there)]
#   [-DABSENT="path;...": paths that must be missing after the run (removed before it)]
if(DEFINED PREFS)
  set(prefs "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<preferences version=\"1\">\n")
  foreach(entry IN LISTS PREFS)
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} name)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${entry}" ${from} -1 value)
    if(value MATCHES "^-?[0-9.]+$")
      string(APPEND prefs "\t<float name=\"${name}\" value=\"${value}\"/>\n")
    else()
      string(APPEND prefs "\t<string name=\"${name}\" value=\"${value}\"/>\n")
    endif()
  endforeach()
  string(APPEND prefs "</preferences>\n")
  file(WRITE "$ENV{XDG_DATA_HOME}/Velmora/tmp/plugin.pref.xml" "${prefs}")
endif()
if(DEFINED SETUP)
  execute_process(COMMAND ${SETUP} RESULT_VARIABLE setup_rc OUTPUT_VARIABLE setup_out ERROR_VARIABLE setup_err)
  message("${setup_out}")
  if(NOT setup_rc STREQUAL 0)
    message(FATAL_ERROR "${SETUP}: exit code ${setup_rc}\n${setup_err}")
  endif()
endif()
if(CLEAN_LOG)
  if(NOT "$ENV{XDG_STATE_HOME}" STREQUAL "")
    set(log_file "$ENV{XDG_STATE_HOME}/Velmora/Velmora.log")
  else()
    set(log_file "$ENV{HOME}/.local/state/Velmora/Velmora.log")
  endif()
  file(REMOVE "${log_file}" "${log_file}.1" "${log_file}.2")
endif()
foreach(path IN LISTS FRESH ABSENT)
  file(REMOVE_RECURSE "${path}")
endforeach()
execute_process(COMMAND ${LAUNCHER} ${HOST} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(DEFINED REPORT)
  file(WRITE "${REPORT}" "${out}")
endif()
if(NOT rc STREQUAL EXIT)
  message(FATAL_ERROR "exit code ${rc}, want ${EXIT}\n${err}")
endif()
if(NOT out MATCHES "${OUTPUT}")
  message(FATAL_ERROR "the output does not match: ${OUTPUT}")
endif()
# A JUCE assertion of the plug-in's JUCE is a fault of ours. Left out: the host's own hosting code
# (juce_VST3PluginFormat: its check of a junk module, and of the component handler called from the
# plug-in's own message thread, which is the only message thread a Linux plug-in has before an editor
# hands it the host's run loop), and the OpenGL context's attachment, which asks for the message
# thread itself where the editor attaches it inside the host's attach call (on the host's thread,
# under the message manager's lock, before the host's thread has become the message thread).
string(REGEX MATCHALL "JUCE Assertion failure in [^\n]*" assertions "${out}\n${err}")
list(FILTER assertions EXCLUDE REGEX "juce_VST3PluginFormat[.]cpp|juce_OpenGLContext[.]cpp:425")
if(assertions)
  list(REMOVE_DUPLICATES assertions)
  string(REPLACE ";" "\n" assertions "${assertions}")
  message(FATAL_ERROR "JUCE assertions:\n${assertions}")
endif()
if(CLEAN_LOG)
  set(noise)
  foreach(file "${log_file}.2" "${log_file}.1" "${log_file}")
    if(EXISTS "${file}")
      file(STRINGS "${file}" lines REGEX "[|] (warning|error|except|assert) *[|]")
      list(APPEND noise ${lines})
    endif()
  endforeach()
  if(noise AND DEFINED LOG_ALLOWED)
    list(FILTER noise EXCLUDE REGEX "${LOG_ALLOWED}")
  endif()
  if(noise)
    string(REPLACE ";" "\n" noise "${noise}")
    message(FATAL_ERROR "the plug-in's log ${log_file} holds warnings or errors:\n${noise}")
  endif()
  if(PRIVATE_LOG)
    if(NOT EXISTS "${log_file}")
      message(FATAL_ERROR "the plug-in wrote no log file ${log_file}")
    endif()
    foreach(file "${log_file}" "${log_file}.1" "${log_file}.2")
      if(EXISTS "${file}")
        execute_process(COMMAND stat -c %a "${file}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT mode STREQUAL "600")
          message(FATAL_ERROR "the plug-in's log ${file} has mode ${mode}, want 600: it holds what the user did")
        endif()
      endif()
    endforeach()
  endif()
endif()
foreach(path IN LISTS ABSENT)
  if(EXISTS "${path}")
    file(GLOB_RECURSE made LIST_DIRECTORIES true "${path}/*")
    message(FATAL_ERROR "${path} was made by the run:\n${made}")
  endif()
endforeach()
if(DEFINED LINES)
  string(REGEX MATCHALL "\n" newlines "${out}")
  list(LENGTH newlines count)
  if(count GREATER LINES)
    message(FATAL_ERROR "${count} output lines, want at most ${LINES}")
  endif()
endif()
