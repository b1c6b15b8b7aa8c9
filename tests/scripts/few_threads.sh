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
# A user id no one else runs as, not even this script beside itself (another
# suite on the same machine): the limit counts every process of the user.
user=$((61000 + $$ % 1000))
chmod 755 "$sandbox"
chown -R "$user:$user" "$sandbox"
as_user=(setpriv --reuid=$user --regid=$user --clear-groups)

threads="Das System gibt diesem Programm nicht die Threads, die es zum Anzeigen seiner Fenster braucht (Grenze der Prozesse des Benutzers erreicht), und es wurde nicht gestartet."
# <prlimit's options>|<the words said>. Under a limit of open files or of the
# address space as well, that limit is named: a want of address space also
# refuses threads (their stacks), and the threads' words would then name a
# limit of processes that is not the cause. Twenty open files, not fewer: in
# the sanitizer build the failed start of a thread has the checker of
# undefined behaviour look at the thread's state through a pipe of its own,
# and with the descriptors a test runner passes on, a dozen left it none (it
# then took the state for a broken object).
while IFS='|' read -r limits said; do
    skipped_for_sanitizer "$limits" "$limits" && continue
    rm -rf "$data"
    # shellcheck disable=SC2086 # $limits holds one or more options
    timeout -k 5 $cap "${as_user[@]}" prlimit $limits "$prog" >"$sandbox/out.log" 2>"$sandbox/err.log"
    rc=$?
    [ $rc -ne 124 ] || fail "$limits: the program did not end within $cap s"
    [ $rc -eq 1 ] || fail "$limits: ended with code $rc instead of 1"
    grep -qxF "Sumwright: $said" "$sandbox/err.log" || fail "$limits: stderr does not say why: $(cat "$sandbox/err.log")"
    [ -e "$data/settings.dat" ] && fail "$limits: a start that was refused wrote its settings"
    echo "ok: $limits"
done <<ROWS
--nproc=1|$threads
--nproc=3|$threads
--nproc=1 --nofile=20|Das System erlaubt diesem Programm nur 20 geöffnete Dateien; es braucht mindestens 32 und wurde nicht gestartet.
--nproc=1 --as=$((100 * 1024 * 1024))|Das System erlaubt diesem Programm nur 100 MB Adressraum; es braucht mindestens 150 MB und wurde nicht gestartet.
ROWS

starts_and_ends_cleanly "--nproc=16" "$sandbox/enough.log" "${as_user[@]}" prlimit --nproc=16 "$prog"

# At the edge. When the program asks for the three threads the toolkit starts
# for itself, it holds its own, the toolkit pool's (one per core, at most two)
# and the watch of requests to end: with one thread fewer than those it is
# refused in words (in a desktop session the toolkit would wait for ever for
# its own), with them it starts. A sanitizer's runtime may hold threads of its
# own: there the edge is not tried.
if [ -n "$sanitizer" ]; then
    echo "skipped: the edge of the limit of processes (built with $sanitizer)"
else
    cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
    edge=$((2 + (cores < 2 ? cores : 2) + 3))
    rm -rf "$data"
    timeout -k 5 $cap "${as_user[@]}" prlimit --nproc=$((edge - 1)) "$prog" >"$sandbox/out.log" 2>"$sandbox/err.log"
    rc=$?
    [ $rc -eq 1 ] && grep -qxF "Sumwright: $threads" "$sandbox/err.log" \
        || fail "--nproc=$((edge - 1)), one thread short of the toolkit's three: ended with code $rc: $(cat "$sandbox/err.log")"
    echo "ok: --nproc=$((edge - 1)) refused"
    starts_and_ends_cleanly "--nproc=$edge" "$sandbox/edge.log" "${as_user[@]}" prlimit --nproc=$edge "$prog"
    echo "ok: --nproc=$edge starts"
fi
echo "PASS"
