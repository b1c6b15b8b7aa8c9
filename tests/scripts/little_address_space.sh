#!/bin/bash
# A start under a limit of the address space too low for the window: the
# program says in its own words how much it was allowed and how much it
# needs, and ends with exit code 1 writing nothing, instead of the toolkit's
# abort. Where a box still fits, it says the same in a box on a real X
# server (under icewm) and ends once the box is answered. At the least it
# needs, it starts and ends cleanly when asked.
# Usage: little_address_space.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
# A sanitizer's runtime reserves its shadow memory in the address space as
# the program loads: no limit of the address space leaves it room to start.
if [ -n "$sanitizer" ]; then
    echo "skipped: the program is built with a sanitizer, which cannot start under a limit of the address space"
    exit 0
fi
cap=90
mib=$((1024 * 1024))
least=150
words() { echo "Das System erlaubt diesem Programm nur $1 MB Adressraum; es braucht mindestens $least MB und wurde nicht gestartet."; }

# <limit given to prlimit, bytes>|<megabytes said>: off screen, where no box
# is shown. Below about 75 MB the libraries are not loaded at all.
while IFS='|' read -r bytes said; do
    start_under "--as=$bytes"
    ended_refused "--as=$bytes" "$(words "$said")"
    echo "ok: --as=$bytes"
done <<ROWS
$((100 * mib))|100
$((120 * mib))|120
$((least * mib - 1))|$((least - 1))
ROWS
starts_and_ends_cleanly "--as=${least}MiB" "$sandbox/least.log" prlimit --as=$((least * mib)) "$prog"

# On a real X server under icewm.
source "$(dirname "$0")/lib/xserver.bash"
start_x_for_boxes little

# Too little for a box (below 110 MB): standard error only, at once.
for bytes in $((100 * mib)) $((110 * mib - 1)); do
    start_under "--as=$bytes"
    ended_refused "--as=$bytes on X" "$(words $((bytes / mib)))"
    grep -q "box shown" "$sandbox/err.log" && fail "--as=$bytes on X: a box was tried where none fits"
    echo "ok: --as=$bytes on X, standard error only"
done

# Enough for a box: the box says the same words and waits for its answer.
start_under "--as=$((least * mib - mib))"
box_waits_with "--as=$((least - 1))MiB on X" "$(words $((least - 1)))"
timeout 10 xdotool key Return
ended_refused "--as=$((least - 1))MiB on X" "$(words $((least - 1)))"
echo "ok: --as=$((least - 1))MiB on X, in a box"

# A request to end takes the waiting box down: the start ends refused, at
# once, and does not say it stopped answering.
start_under "--as=$((least * mib - mib))"
box_waits_with "--as=$((least - 1))MiB on X, SIGTERM" "$(words $((least - 1)))"
kill -TERM "$started"
ended_refused "--as=$((least - 1))MiB on X, SIGTERM to the box" "$(words $((least - 1)))"
grep -q "antwortet nicht" "$sandbox/err.log" \
    && fail "--as=$((least - 1))MiB on X: the box did not take the request to end: $(cat "$sandbox/err.log")"
echo "ok: --as=$((least - 1))MiB on X, a request to end takes the box down"

starts_and_ends_cleanly "--as=${least}MiB on X" "$sandbox/least-x.log" prlimit --as=$((least * mib)) "$prog"
echo "PASS"
