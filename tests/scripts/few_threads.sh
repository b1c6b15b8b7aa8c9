#!/bin/bash
# A start under a limit of processes that leaves the toolkit no threads of
# its own: the program says so in its own words and ends with exit code 1,
# writing nothing, instead of an abort or a window that never appears and
# takes no request to end. Under a limit that leaves enough, it starts and
# ends cleanly when asked. Run as a user id of its own (root is not held by
# the limit, and a shared user's other processes would count against it).
# Usage: few_threads.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
cap=90
command -v setpriv >/dev/null || { echo "SKIP: needs setpriv (util-linux)"; exit 0; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to run the program as a user of its own"; exit 0; }
user=61085
chmod 755 "$sandbox"
chown -R "$user:$user" "$sandbox"
as_user=(setpriv --reuid=$user --regid=$user --clear-groups)

for limit in 1 3; do
    rm -rf "$data"
    timeout -k 5 $cap "${as_user[@]}" prlimit --nproc=$limit "$prog" >"$sandbox/out.log" 2>"$sandbox/err.log"
    rc=$?
    [ $rc -ne 124 ] || fail "--nproc=$limit: the program did not end within $cap s"
    [ $rc -eq 1 ] || fail "--nproc=$limit: ended with code $rc instead of 1"
    grep -qxF "Sumwright: Das System gibt diesem Programm nicht die Threads, die es zum Anzeigen seiner Fenster braucht (Grenze der Prozesse des Benutzers erreicht), und es wurde nicht gestartet." \
        "$sandbox/err.log" || fail "--nproc=$limit: stderr does not say why: $(cat "$sandbox/err.log")"
    [ -e "$data/settings.dat" ] && fail "--nproc=$limit: a start that was refused wrote its settings"
    echo "ok: --nproc=$limit"
done

starts_and_ends_cleanly "--nproc=16" "$sandbox/enough.log" "${as_user[@]}" prlimit --nproc=16 "$prog"
echo "PASS"
