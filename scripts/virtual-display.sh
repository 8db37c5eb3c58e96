# Sourced by scripts/test and scripts/main: when there is no display, starts a virtual one on a free
# display number (a fixed number would be shared by two runs on one machine, and the first to end
# would take the other's windows with it) and stops it when the calling script exits.
# The screen holds the editor at its largest size (2000 x 1280) with room around it;
# VELMORA_DISPLAY_SIZE (WIDTHxHEIGHT) gives another, as a smaller monitor has.
# -noreset: otherwise the server resets each time its last client leaves (between two test programs
# on a quiet display), and a program connecting meanwhile is refused or loses its connection.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  velmora_display_file="$(mktemp)"
  # The server picks the number and writes it to the pipe once it accepts clients.
  Xvfb -displayfd 3 -noreset -screen 0 "${VELMORA_DISPLAY_SIZE:-2560x1600}x24" -nolisten tcp 3>"$velmora_display_file" >/dev/null 2>&1 &
  velmora_xvfb_pid=$!
  trap 'kill $velmora_xvfb_pid 2>/dev/null || true' EXIT
  # A loaded machine (a build on every core) starts the server in seconds, not tenths: up to a minute.
  for _ in $(seq 600); do [ -s "$velmora_display_file" ] && break; sleep 0.1; done
  if [ -s "$velmora_display_file" ]; then
    export DISPLAY=":$(head -n1 "$velmora_display_file")"
  else
    echo "virtual-display: Xvfb gave no display number within 60 s" >&2
  fi
  rm -f "$velmora_display_file"
fi
