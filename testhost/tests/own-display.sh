#!/usr/bin/env bash
# usage: own-display.sh [--screen WIDTHxHEIGHT] command [arguments...]
# Runs the command on a virtual display of its own, stopped when the command ends. The editor runs
# place their window at one fixed spot, grab the screen there and move the one pointer: on a shared
# display two runs would click into and photograph each other's windows, and each waits out its
# settle timeouts while the other's window keeps changing. The screen has the size given (the editor
# offers only the sizes that fit it, and the reference pictures show one screen's offer), whatever
# display or VELMORA_DISPLAY_SIZE the caller has. Without Xvfb the inherited display is kept (the
# test host's --screen check then says when its size is another).
set -euo pipefail
if [ "${1:-}" = "--screen" ]; then
  export VELMORA_DISPLAY_SIZE="$2"
  shift 2
fi
if command -v Xvfb >/dev/null; then
  unset DISPLAY
  . "$(dirname "$0")/../../scripts/virtual-display.sh"
fi
"$@"
