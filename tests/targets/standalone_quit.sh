#!/usr/bin/env bash
# The standalone application on ALSA's null device: its window shows, it quits cleanly when
# the window is asked to close, the device state is saved on quit, and the next start opens
# the same device and saves the same state again.
# Usage: standalone_quit.sh <standalone binary> <x_window_tool> <picture path>
set -u
app=$1
tool=$2
picture=$3
mkdir -p "$(dirname "$picture")"
: "${DISPLAY:?the standalone needs a display (the test script starts Xvfb)}"

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cat > "$home/.asoundrc" <<'RC'
pcm.!default {
    type null
}
ctl.!default {
    type hw
    card 0
}
RC
"$tool" --hold > "$home/hold.log" 2>&1 &
holder_pid=$!
trap 'kill "$holder_pid" 2>/dev/null; wait "$holder_pid" 2>/dev/null; rm -rf "$home"' EXIT
for _ in $(seq 1 50); do grep -q holding "$home/hold.log" 2>/dev/null && break; sleep 0.1; done
grep -q holding "$home/hold.log" || { echo "no X display"; exit 1; }
settings="$home/.config/Quorvane/Verdell/Standalone.settings"

run_once() { # picture path or -
    HOME=$home BRISQUEL_GL_DIR= "$app" > "$home/out.log" 2>&1 &
    local pid=$!
    "$tool" "Quorvane Verdell" "$1" 30
    local shown=$?
    local waited=0
    while kill -0 "$pid" 2>/dev/null && [ $waited -lt 150 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        echo "the standalone did not quit when its window was closed"; kill -9 "$pid"; cat "$home/out.log"; return 1
    fi
    wait "$pid"; local code=$?
    if [ $shown -ne 0 ]; then echo "the window check failed with status $shown"; cat "$home/out.log"; return 1; fi
    if [ $code -ne 0 ]; then echo "the standalone exited with status $code"; cat "$home/out.log"; return 1; fi
    return 0
}

run_once "$picture" || exit 1
device_state() { sed -n '/<VALUE name="audioSetup">/,/<\/VALUE>/p' "$settings"; }
first=$(device_state)
[ -n "$first" ] || { echo "no device state saved on quit"; cat "$settings"; exit 1; }
echo "$first" | grep -q '<DEVICESETUP deviceType="ALSA"' || { echo "the saved device is not ALSA's"; echo "$first"; exit 1; }

run_once - || exit 1
second=$(device_state)
if [ "$first" != "$second" ]; then
    echo "the second start saved another device state:"; echo "$first"; echo "$second"; exit 1
fi
echo "the standalone showed its window, quit cleanly twice and kept its device state"
exit 0
