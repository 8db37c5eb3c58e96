#!/usr/bin/env bash
# usage: own-display.sh command [arguments...]
# Runs the command on a virtual display of its own, stopped when the command ends. The editor runs
# place their window at one fixed spot, grab the screen there and move the one pointer: on a shared
# display two runs would click into and photograph each other's windows, and each waits out its
# settle timeouts while the other's window keeps changing. Without Xvfb the inherited display is kept.
set -euo pipefail
if command -v Xvfb >/dev/null; then
  unset DISPLAY
  . "$(dirname "$0")/../../scripts/virtual-display.sh"
fi
"$@"
