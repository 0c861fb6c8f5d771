#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs a program against a PulseAudio server of its own: one sink that plays to nowhere, whose
# monitor source (named in QUADRIX_AUDIO_MONITOR) hears all that is played. The server lives in
# a private runtime directory and home, so a desktop's sound is never touched and parallel runs
# never collide; it runs as root too, as in CI. The sound has no other test, so a server that
# cannot start is a failure, never a skip.
#
#   audio_test.sh PROGRAM [ARGUMENTS...]
set -euo pipefail

for tool in pulseaudio pactl parec; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is missing: scripts/deps installs pulseaudio and pulseaudio-utils"; exit 1; }
done

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime" "$work/home"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PULSE_RUNTIME_PATH="$work/runtime/pulse"
export PULSE_SERVER="unix:$work/runtime/native"
# No session bus to find, and none to start: without this the server would launch one of its
# own on a desktop, which would outlive the test.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
sink=quadrix_test

# -n: none of the modules of the system's configuration (sound cards, Bluetooth, X11), only
# the sink and the socket. As root the server warns that it is meant for users, and runs.
pulseaudio --daemonize=no --system=no -n --exit-idle-time=-1 --use-pid-file=no \
  --realtime=no --high-priority=no --log-target=stderr \
  --load="module-null-sink sink_name=$sink rate=44100 channels=2 format=s16le" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/runtime/native" \
  >"$work/pulseaudio.log" 2>&1 &
server_pid=$!
ready=0
for _ in $(seq 1 200); do
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "pulseaudio did not start:"
    cat "$work/pulseaudio.log"
    server_pid=""
    exit 1
  fi
  if pactl info >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ "$ready" != 1 ]; then
  echo "pulseaudio did not answer within 20 s:"
  cat "$work/pulseaudio.log"
  exit 1
fi
pactl set-default-sink "$sink"

export QUADRIX_AUDIO_MONITOR="$sink.monitor"
status=0
"$@" || status=$?
if [ "$status" -ne 0 ]; then
  kill -0 "$server_pid" 2>/dev/null || echo "--- pulseaudio has gone away"
  echo "--- pulseaudio output:"
  tail -n 40 "$work/pulseaudio.log"
fi
exit "$status"
