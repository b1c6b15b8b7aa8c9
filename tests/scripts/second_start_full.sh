#!/bin/bash
# A second start whose data folder is full cannot write "command.dat": it says
# so on standard error (its file, command.dat and that there is not enough
# space) and ends with 1; the running instance goes on.
# Usage: second_start_full.sh <path of sumwright>
# The full disk is a small file system of its own: without the right to mount
# the test is skipped (and says so).
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"
check="$sandbox/checksum.md5"
printf '; check file\r\n' >"$check"
# Every wait below is for the thing it names; the cap only keeps a broken
# build from hanging the suite and is generous for a loaded machine.
cap=90

cd "$sandbox"
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -S '$socket' ]" $cap || fail "the first instance did not listen within $cap s"

# The second start's data folder lies on a full file system.
full="$sandbox/full"
mkdir -p "$full"
if ! mount -t tmpfs -o size=16k tmpfs "$full" 2>/dev/null; then
    echo "skipped: the full data folder needs the right to mount"
    exit 0
fi
trap 'umount -l "$full"; cleanup' EXIT
mkdir -p "$full/Sumwright/Log" "$full/Sumwright/Tasks"
head -c 1M /dev/zero >"$full/filler" 2>/dev/null

XDG_DATA_HOME="$full" timeout $cap "$prog" "$check" >"$sandbox/second.log" 2>&1
rc=$?
[ $rc -eq 124 ] && fail "the second start did not end within $cap s"
[ $rc -eq 1 ] || fail "the second start ended with code $rc instead of 1"
for words in "\"$check\"" "$full/Sumwright/command.dat" "nicht genug Platz"; do
    grep -qF "$words" "$sandbox/second.log" || fail "the second start's message lacks: $words"
done
[ -e "$full/Sumwright/command.dat" ] && fail "a command.dat was left"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
echo "ok"
