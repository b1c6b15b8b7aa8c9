#!/bin/bash
# Starts the real program twice: the second start hands a file to the first
# and ends; after the first is killed, the next start takes over.
# Usage: relay.sh <path of sumwright>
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
         "$sandbox/home/.local/state" "$sandbox/run" "$sandbox/tmp" "$sandbox/work/sub"
chmod 700 "$sandbox/run"
export HOME="$sandbox/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$sandbox/run" TMPDIR="$sandbox/tmp"
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="sumwright.relay.debug=true"
unset DISPLAY WAYLAND_DISPLAY

data="$XDG_DATA_HOME/Sumwright"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# A second start: must end by itself within 5 seconds with code 0.
second_start() {
    local log=$1
    shift
    timeout 5 "$prog" "$@" >"$log" 2>&1
    local rc=$?
    [ $rc -eq 124 ] && fail "a second start ($*) did not end within 5 s"
    [ $rc -eq 0 ] || fail "a second start ($*) ended with code $rc"
}

# 1. The first instance.
cd "$sandbox"
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -S '$socket' ]" 10 || fail "the first instance does not listen"

# 2. A second start with a relative path: the first gets the absolute path.
echo "x" >"$sandbox/work/sub/check sum.md5"
(cd "$sandbox/work" && second_start "$sandbox/second.log" "sub/check sum.md5")
wait_for "grep -qF 'command read: $sandbox/work/sub/check sum.md5' '$sandbox/first.log'" 5 \
    || fail "the first instance did not receive the path"
[ -e "$data/command.dat" ] && fail "command.dat was not deleted after reading"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

# 3. A start with "-s" or with a missing file while it runs relays "-v".
second_start "$sandbox/third.log" -s
wait_for "[ \$(grep -c 'command read: -v' '$sandbox/first.log') -eq 1 ]" 5 || fail "\"-s\" did not relay -v"
second_start "$sandbox/fourth.log" "$sandbox/work/missing.md5"
wait_for "[ \$(grep -c 'command read: -v' '$sandbox/first.log') -eq 2 ]" 5 || fail "a missing file did not relay -v"

# 4. A running instance that does not answer (stopped) does not hold up a
#    second start; the command waits in "command.dat".
kill -STOP "$first"
second_start "$sandbox/stopped.log" "$sandbox/work/sub/check sum.md5"
grep -qF "$sandbox/work/sub/check sum.md5" "$data/command.dat" || fail "the command was not left in command.dat"
kill -CONT "$first"

# 5. The first instance is killed: lock and socket stay behind.
kill -9 "$first"
wait "$first" 2>/dev/null
[ -S "$socket" ] || fail "expected the killed instance's socket to remain"

# 6. The next start takes over and becomes the running instance.
"$prog" >"$sandbox/next.log" 2>&1 &
next=$!
pids+=("$next")
# It must not end as a second start would; a second start to it is answered.
sleep 1
kill -0 "$next" 2>/dev/null || fail "the start after the kill did not become the running instance"
second_start "$sandbox/fifth.log" "$sandbox/work/sub/check sum.md5"
wait_for "grep -qF 'command read: $sandbox/work/sub/check sum.md5' '$sandbox/next.log'" 5 \
    || fail "the new running instance did not receive the path"

echo "PASS"
