#!/usr/bin/env bash
# The standalone application starts on a display with no audio device and stays up.
# Usage: standalone_smoke.sh <path to the standalone binary>
set -u
app=$1
: "${DISPLAY:?the standalone needs a display (the test script starts Xvfb)}"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# A fresh HOME: no saved device settings, and ALSA sees no card.
HOME=$home "$app" > "$home/out.log" 2>&1 &
pid=$!
sleep 5
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"; code=$?
    echo "the standalone exited early with status $code:"; cat "$home/out.log"
    exit 1
fi
kill "$pid"; wait "$pid" 2>/dev/null
echo "the standalone stayed up for 5 s"
exit 0
