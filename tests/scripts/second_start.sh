#!/bin/bash
# A second start with a check file while the program runs: the second start
# ends at once, and the running instance verifies the file on its verify page.
# Usage: second_start.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
mkdir -p "$sandbox/work"
export QT_LOGGING_RULES="sumwright.relay.debug=true;sumwright.command.debug=true"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"

md5() { md5sum "$1" | cut -d' ' -f1; }
# Every wait below is for the thing it names; the cap only keeps a broken
# build from hanging the suite and is generous for a loaded machine.
cap=90

# A check file of two files, the second of which has changed since.
work="$sandbox/work"
printf 'alpha' >"$work/a.txt"
printf 'beta' >"$work/b.txt"
stale=$(printf 'old beta' | md5sum | cut -d' ' -f1)
check="$work/checksum.md5"
printf '; check file\r\n; made by hand\r\n\r\n%s\t%s\r\n%s\t%s\r\n' \
    "$(md5 "$work/a.txt")" a.txt "$stale" b.txt >"$check"
before=$(md5 "$check")

# A report list of one report, which the end writes back.
mkdir -p "$data"
report="$work/report.txt"
printf 'Bericht' >"$report"
printf 'R\tok\t%s\t%s\r\n' "$report" "$(date +%Y%m%d%H%M%S)" >"$data/log.dat"
logline=$(cat "$data/log.dat")

# 1. The first instance, on a data folder without settings.
cd "$sandbox"
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -S '$socket' ]" $cap || fail "the first instance did not listen within $cap s"

# 2. The second start ends by itself with code 0 (it does not wait for the
#    running instance beyond its own time-out, so only a hang reaches the cap).
timeout $cap "$prog" "$check" >"$sandbox/second.log" 2>&1
rc=$?
[ $rc -eq 124 ] && fail "the second start did not end within $cap s"
[ $rc -eq 0 ] || fail "the second start ended with code $rc"

# 3. The first instance took the command and verified the file: its rewritten
#    check file holds the fresh digest of the changed file.
wait_for "grep -qF 'verifying $check' '$sandbox/first.log'" $cap || fail "the first instance did not verify the file within $cap s"
fresh="$(md5 "$work/b.txt")	b.txt"
wait_for "grep -rqF '$fresh' '$TMPDIR' --include='~tmpsdf7234_hash.md5'" $cap \
    || fail "no rewritten check file with the fresh digest of b.txt within $cap s"
[ -e "$data/command.dat" ] && fail "command.dat was not deleted"
kill -0 "$first" 2>/dev/null || fail "the first instance ended"
# It waits for the answer to its update question: the check file is unchanged.
[ "$(md5 "$check")" = "$before" ] || fail "the check file was changed without an answer"

# 4. SIGTERM ends the first instance as the end of the session does: the open
#    question is answered No (the check file stays as it was), the run ends,
#    the lists and settings are written and the program exits with code 0.
rm -f "$data/settings.dat" "$data/log.dat"
kill -TERM "$first"
wait_for "! kill -0 $first 2>/dev/null" $cap || fail "the first instance did not end within $cap s of SIGTERM"
wait "$first" 2>/dev/null
status=$?
[ $status -eq 0 ] || fail "the first instance ended with status $status instead of 0"
[ -s "$data/settings.dat" ] || fail "settings.dat was not written at the end"
[ "$(cat "$data/log.dat" 2>/dev/null)" = "$logline" ] || fail "log.dat was not written back at the end"
[ "$(md5 "$check")" = "$before" ] || fail "the check file was changed although the question was not answered"

echo "PASS"
