#!/bin/bash
# Starts the real program on a fresh data folder: the first start writes the
# settings and an autostart entry that starts this very program with "-s";
# a start with "-s" then keeps running without a window of its own.
# Usage: first_start.sh <path of sumwright>
set -u

prog=$(readlink -f "$1")
sandbox=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill -9 "$pid" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$sandbox"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for log in "$sandbox"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}

mkdir -p "$sandbox/home/.local/share" "$sandbox/home/.config" "$sandbox/home/.cache" \
         "$sandbox/home/.local/state" "$sandbox/run" "$sandbox/tmp"
chmod 700 "$sandbox/run"
export HOME="$sandbox/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$sandbox/run" TMPDIR="$sandbox/tmp"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

data="$XDG_DATA_HOME/Sumwright"
entry="$XDG_CONFIG_HOME/autostart/Sumwright.desktop"

wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# 1. The first start on a fresh data folder.
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -s '$data/settings.dat' ] && [ -f '$entry' ]" 15 || fail "no settings file or autostart entry"
grep -qxF "Exec=\"$prog\" -s" "$entry" || fail "the autostart entry does not start this program with -s: $(cat "$entry")"
kill -0 "$first" 2>/dev/null || fail "the program ended after its first start"
kill "$first"
wait "$first" 2>/dev/null

# 2. A start with "-s" while the option is on keeps running.
"$prog" -s >"$sandbox/auto.log" 2>&1 &
auto=$!
pids+=("$auto")
sleep 2
kill -0 "$auto" 2>/dev/null || fail "the start with -s ended although the option is on"

echo "PASS"
