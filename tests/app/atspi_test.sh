#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs the program as a screen reader meets it: on an X server of its own (Xvfb), in a private
# D-Bus session whose accessibility bus at-spi2-core starts on demand, and reads it with an
# AT-SPI client (atspi_check.py). Exits 77, which ctest counts as skipped, only when Xvfb cannot
# start; every other failure is a failure.
#
#   atspi_test.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"

if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is not installed; skipped"
  exit 77
fi
command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing"; exit 1; }
# Debian's own Python, which has the pyatspi package, whatever other Python comes first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3, so parallel runs never collide.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do
  [ -s "$work/display" ] && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start; skipped:"
    cat "$work/xvfb.log"
    xvfb_pid=""
    exit 77
  fi
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "Xvfb gave no display within 20 s; skipped"
  exit 77
fi
export DISPLAY=":$(head -n 1 "$work/display")"

# The program's own output goes to a log that is shown only when the check fails.
export QUADRIX_ATSPI_LOG="$work/program.log"
status=0
dbus-run-session -- "$python" "$here/atspi_check.py" "$program" || status=$?
if [ "$status" -ne 0 ]; then
  kill -0 "$xvfb_pid" 2>/dev/null || echo "--- Xvfb on $DISPLAY has gone away"
  for log in program xvfb; do
    [ -s "$work/$log.log" ] && { echo "--- $log output:"; tail -n 40 "$work/$log.log"; }
  done
fi
exit "$status"
