# Sourced by the scripts: start_xvfb picks a free display, starts Xvfb on it with
# GLX, exports DISPLAY and remembers the pid; stop_xvfb stops exactly that process.

start_xvfb() {
    if [ -n "${VERDELL_XVFB_PID:-}" ]; then return 0; fi
    local n=99
    while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
    Xvfb ":${n}" -screen 0 1600x1000x24 +extension GLX -nolisten tcp > "${TMPDIR:-/tmp}/verdell-xvfb-${n}.log" 2>&1 &
    VERDELL_XVFB_PID=$!
    export DISPLAY=":${n}"
    for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X${n}" ] && return 0
        kill -0 "$VERDELL_XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start on :${n}" >&2
    return 1
}

stop_xvfb() {
    if [ -n "${VERDELL_XVFB_PID:-}" ]; then
        kill "$VERDELL_XVFB_PID" 2>/dev/null || true
        wait "$VERDELL_XVFB_PID" 2>/dev/null || true
        unset VERDELL_XVFB_PID
    fi
}
