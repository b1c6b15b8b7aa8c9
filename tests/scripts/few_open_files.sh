#!/bin/bash
# A start under a limit of open files too low for the window: the program
# says in its own words how many it was allowed and how many it needs, and
# ends with exit code 1 writing nothing, instead of the toolkit's abort or a
# window that stays black. A limit the system lets the program raise is
# raised, and the program starts.
# Usage: few_open_files.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
cap=90

# <limit given to prlimit>|<what stderr says after "Sumwright: ">
while IFS='|' read -r limit words; do
    rm -rf "$data"
    timeout -k 5 $cap prlimit --nofile="$limit" "$prog" >"$sandbox/out.log" 2>"$sandbox/err.log"
    rc=$?
    [ $rc -ne 124 ] || fail "--nofile=$limit: the program did not end within $cap s"
    [ $rc -eq 1 ] || fail "--nofile=$limit: ended with code $rc instead of 1"
    grep -qxF "Sumwright: $words" "$sandbox/err.log" || fail "--nofile=$limit: stderr does not say why: $(cat "$sandbox/err.log")"
    [ -e "$data/settings.dat" ] && fail "--nofile=$limit: a start that was refused wrote its settings"
    echo "ok: --nofile=$limit"
done <<'ROWS'
12|Das System erlaubt diesem Programm nur 12 geöffnete Dateien; es braucht mindestens 32 und wurde nicht gestartet.
20|Das System erlaubt diesem Programm nur 20 geöffnete Dateien; es braucht mindestens 32 und wurde nicht gestartet.
31|Das System erlaubt diesem Programm nur 31 geöffnete Dateien; es braucht mindestens 32 und wurde nicht gestartet.
ROWS

# A low soft limit under a high hard one is raised: the program starts and
# ends cleanly when asked.
starts_and_ends_cleanly "--nofile=20:4096" "$sandbox/raised.log" prlimit --nofile=20:4096 "$prog"
grep -q "geöffnete Dateien" "$sandbox/raised.log" && fail "--nofile=20:4096: a limit that could be raised was refused"
echo "PASS"
