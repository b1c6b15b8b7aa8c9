#!/bin/bash
# A start under a limit of open files too low for the window: the program
# says in its own words how many it was allowed and how many it needs, and
# ends with exit code 1 writing nothing, instead of the toolkit's abort or a
# window that stays black. A limit the system lets the program raise is
# raised, and the program starts. Where a box still fits (22 open files and
# room for it in the address space), it says the same in a box on a real X
# server (under icewm).
# Usage: few_open_files.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
cap=90
words() { echo "Das System erlaubt diesem Programm nur $1 geöffnete Dateien; es braucht mindestens 32 und wurde nicht gestartet."; }

# <prlimit's options>|<open files said>: off screen, where no box is shown.
# Too little address space as well: the open files are named.
while IFS='|' read -r limits said; do
    skipped_for_sanitizer "$limits" "$limits" && continue
    start_under "$limits"
    ended_refused "$limits" "$(words "$said")"
    echo "ok: $limits"
done <<'ROWS'
--nofile=12|12
--nofile=20|20
--nofile=31|31
--nofile=20 --as=104857600|20
ROWS

# A low soft limit under a high hard one is raised: the program starts and
# ends cleanly when asked.
starts_and_ends_cleanly "--nofile=20:4096" "$sandbox/raised.log" prlimit --nofile=20:4096 "$prog"
grep -q "geöffnete Dateien" "$sandbox/raised.log" && fail "--nofile=20:4096: a limit that could be raised was refused"

# On a real X server under icewm.
source "$(dirname "$0")/lib/xserver.bash"
start_x_for_boxes few

# Too few for a box, or too little address space for one: standard error
# only, at once.
for limits in "--nofile=18" "--nofile=21" "--nofile=24 --as=104857600"; do
    skipped_for_sanitizer "$limits" "$limits on X" && continue
    start_under "$limits"
    said=${limits%% *}
    ended_refused "$limits on X" "$(words "${said#--nofile=}")"
    grep -q "box shown" "$sandbox/err.log" && fail "$limits on X: a box was tried where none fits"
    echo "ok: $limits on X, standard error only"
done

# Enough for a box: the box says the same words with the sign of an error and
# OK alone, waits for its answer and takes it. Also with no more address
# space than a box needs (110 MB, less than the window's 150): the open files
# are named, in a box.
for limits in "--nofile=22" "--nofile=22 --as=$((110 * 1024 * 1024))"; do
    skipped_for_sanitizer "$limits" "$limits on X" && continue
    start_under "$limits"
    box_waits_with "$limits on X" "$(words 22)"
    box_shows_the_error_sign "$limits on X"
    box_shows_only_ok "$limits on X"
    timeout 10 xdotool key Return
    ended_refused "$limits on X" "$(words 22)"
    echo "ok: $limits on X, in a box"
done
echo "PASS"
