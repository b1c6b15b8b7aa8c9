#!/bin/bash
# Starts the real program twice: the second start hands a file to the first
# and ends; after the first is killed, the next start takes over.
# Usage: relay.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
mkdir -p "$sandbox/work/sub"
export QT_LOGGING_RULES="sumwright.relay.debug=true"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"

# Every wait below is for the thing it checks; the cap only keeps a broken
# build from hanging the suite, and is generous for a loaded machine.
cap=90

# 1. The first instance.
cd "$sandbox"
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -S '$socket' ]" $cap || fail "the first instance does not listen"

# 2. A second start with a relative path: the first gets the absolute path.
echo "x" >"$sandbox/work/sub/check sum.md5"
# (A failure inside the parentheses ends only them: the script ends with it.)
(cd "$sandbox/work" && second_start 0 "$sandbox/second.log" "sub/check sum.md5") || exit 1
wait_for "grep -qF 'command read: $sandbox/work/sub/check sum.md5' '$sandbox/first.log'" $cap \
    || fail "the first instance did not receive the path"
[ -e "$data/command.dat" ] && fail "command.dat was not deleted after reading"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"

# 3. A start with "-s", with a missing file or with two paths while it runs
#    relays "-v".
second_start 0 "$sandbox/third.log" -s
wait_for "[ \$(grep -c 'command read: -v' '$sandbox/first.log') -eq 1 ]" $cap || fail "\"-s\" did not relay -v"
#    A missing file is said where it was started, naming it, and the start
#    ends with 1; two paths likewise.
timeout $cap "$prog" "$sandbox/work/missing.md5" >"$sandbox/fourth.log" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "a second start with a missing file ended with code $rc instead of 1"
grep -qF "\"$sandbox/work/missing.md5\" wird nicht übernommen: Er existiert nicht." "$sandbox/fourth.log" \
    || fail "a second start with a missing file did not name it: $(cat "$sandbox/fourth.log")"
wait_for "[ \$(grep -c 'command read: -v' '$sandbox/first.log') -eq 2 ]" $cap || fail "a missing file did not relay -v"
timeout $cap "$prog" "$sandbox/work/sub/check sum.md5" "$sandbox/work/missing.md5" >"$sandbox/fifth.log" 2>&1
rc=$?
[ $rc -eq 1 ] || fail "a second start with two paths ended with code $rc instead of 1"
grep -qF "mehrere Pfade" "$sandbox/fifth.log" && grep -qF "\"$sandbox/work/missing.md5\"" "$sandbox/fifth.log" \
    || fail "a second start with two paths did not name them: $(cat "$sandbox/fifth.log")"

# 4. A running instance that does not answer (stopped) does not hold up a
#    second start; the command waits in "command.dat".
kill -STOP "$first"
second_start 0 "$sandbox/stopped.log" "$sandbox/work/sub/check sum.md5"
grep -qF "$sandbox/work/sub/check sum.md5" "$data/command.dat" || fail "the command was not left in command.dat"
kill -CONT "$first"

# 5. The first instance is killed: lock and socket stay behind.
kill -9 "$first"
wait "$first" 2>/dev/null
[ -S "$socket" ] || fail "expected the killed instance's socket to remain"
old_socket=$(stat -c %z "$socket")

# 6. The next start takes over and becomes the running instance.
"$prog" >"$sandbox/next.log" 2>&1 &
next=$!
pids+=("$next")
# It must not end as a second start would: it puts a socket of its own in
# place of the old one (its change time differs, whatever inode it gets); a
# second start to it is answered.
listening() {
    [ -S "$socket" ] && [ "$(stat -c %z "$socket" 2>/dev/null)" != "$old_socket" ]
}
wait_for "! kill -0 $next 2>/dev/null || listening" $cap || fail "the start after the kill did not listen"
kill -0 "$next" 2>/dev/null || fail "the start after the kill did not become the running instance"
second_start 0 "$sandbox/sixth.log" "$sandbox/work/sub/check sum.md5"
wait_for "grep -qF 'command read: $sandbox/work/sub/check sum.md5' '$sandbox/next.log'" $cap \
    || fail "the new running instance did not receive the path"

echo "PASS"
