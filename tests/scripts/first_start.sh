#!/bin/bash
# Starts the real program on a fresh data folder: the first start writes the
# settings and an autostart entry that starts this very program with "-s";
# a start with "-s" then keeps running without a window of its own.
# Usage: first_start.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
entry="$XDG_CONFIG_HOME/autostart/Sumwright.desktop"
# Every wait below is for the thing it names; the cap only keeps a broken
# build from hanging the suite and is generous for a loaded machine.
cap=90

# 1. The first start on a fresh data folder.
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -s '$data/settings.dat' ] && [ -f '$entry' ]" $cap || fail "no settings file or autostart entry within $cap s"
grep -qxF "Exec=\"$prog\" -s" "$entry" || fail "the autostart entry does not start this program with -s: $(cat "$entry")"
kill -0 "$first" 2>/dev/null || fail "the program ended after its first start"
kill "$first"
wait_for "! kill -0 $first 2>/dev/null" $cap || fail "the program did not end within $cap s of SIGTERM"
wait "$first" 2>/dev/null

# 2. A start with "-s" while the option is on keeps running.
"$prog" -s >"$sandbox/auto.log" 2>&1 &
auto=$!
pids+=("$auto")
# It is running once it listens for second starts; it must still run then.
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"
wait_for "[ -S '$socket' ] || ! kill -0 $auto 2>/dev/null" $cap || fail "the start with -s did not listen within $cap s"
sleep 1
kill -0 "$auto" 2>/dev/null || fail "the start with -s ended although the option is on"

echo "PASS"
