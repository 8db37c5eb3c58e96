#!/usr/bin/env bash
# One fuzz target's CTest entry: replays the seed folders, then fuzzes for the time the options give.
#   fuzz-replay.sh <work folder> <fuzz target> <libFuzzer options and seed folders...>
# New inputs, crash files and the home folder of the run are inside the work folder, which starts
# empty; the seed folders are only read. The temporary folder is a fresh one in memory (/dev/shm)
# where the machine has it: harnesses that write a file or a database for each input would spend
# most of a run in the disk's syncs otherwise. The run fails on a crash, a sanitizer report or a
# timeout (libFuzzer's own exit code), and when the target leaves anything in its temporary folder:
# every harness removes what it creates.
set -euo pipefail
work="$1"
fuzzer="$2"
shift 2

rm -rf "$work"
mkdir -p "$work/new" "$work/home/.local/share"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  tmp=$(mktemp -d /dev/shm/velmora-fuzz-XXXXXX)
else
  tmp="$work/tmp"
  mkdir -p "$tmp"
fi
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
cd "$work"
# The first folder receives what the fuzzing finds; the seeds follow it.
"$fuzzer" -artifact_prefix="$work/" -print_final_stats=1 "$work/new" "$@"

left=$(find "$tmp" -mindepth 1 -maxdepth 1)
if [ -n "$left" ]; then
  echo "fuzz-replay: $(basename "$fuzzer") left these in its temporary folder:" >&2
  echo "$left" >&2
  exit 1
fi
