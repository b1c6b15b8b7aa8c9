#!/bin/bash
# A second start while the running instance verifies a file that takes many
# minutes to read (a sparse file of a terabyte): with "-v", with nothing and
# with a file, each second start ends by itself long before the run would,
# the one with a file saying that the program is busy (code 1), and the run
# goes on.
# Usage: second_start_during_run.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
export QT_LOGGING_RULES="sumwright.relay.debug=true;sumwright.command.debug=true"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"
# Every wait below is for the thing it names; the cap only keeps a broken
# build from hanging the suite and is far shorter than the run.
cap=90

work="$sandbox/work"
mkdir -p "$work"
truncate -s 1T "$work/huge.bin" 2>/dev/null || { echo "skipped: no sparse file of a terabyte here"; exit 0; }
check="$work/checksum.md5"
printf '; check file\r\n\r\n%s\t%s\r\n' 00000000000000000000000000000000 huge.bin >"$check"
printf 'x' >"$work/other.txt"
other="$work/other.md5"
printf '; check file\r\n\r\n%s\t%s\r\n' 00000000000000000000000000000000 other.txt >"$other"

# The first instance verifies the huge file from its command line.
cd "$sandbox"
"$prog" "$check" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -S '$socket' ] && grep -qF 'verifying $check' '$sandbox/first.log'" $cap \
    || fail "the first instance did not start verifying within $cap s"

for round in 1 2; do
    second_start 0 "$sandbox/second.log" -v
    second_start 0 "$sandbox/second.log"
    second_start 1 "$sandbox/second.log" "$other"
    grep -qF "beschäftigt" "$sandbox/second.log" || fail "the second start with a file did not say the program is busy"
    grep -qF "\"$other\"" "$sandbox/second.log" || fail "the second start with a file did not name it"
done
# The run still goes on: nothing was cut short by the second starts.
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
grep -qF "verifying $other" "$sandbox/first.log" && fail "the busy instance took the second start's file"
[ "$(grep -c 'instance signal received' "$sandbox/first.log")" -eq 6 ] \
    || fail "the running instance did not serve each second start: $(grep -c 'instance signal received' "$sandbox/first.log") of 6"

echo "PASS"
