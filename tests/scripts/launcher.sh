#!/bin/bash
# The file the user starts is the launcher (bin/sumwright), which holds the
# requests to end and starts the window program in libexec/sumwright:
#   1. a launcher that cannot start the window program says so, naming the
#      program's path and the reason (or that it cannot learn where it lies),
#      and ends with 127, in one line ended by a newline (as the README's
#      table of exit codes shows);
#   the launcher blocks the three requests with its first system call, and a
#   signal its parent had blocked stays blocked in the program (only that);
#   2. on a real X server, once the window runs, no thread of the program
#      holds a signal blocked, and a process it starts (the help opened with
#      the desktop's program) inherits neither a blocked signal nor what the
#      launcher handed over in the environment, but every variable of the
#      user's.
# The autostart entry that names the launcher is checked by first_start.sh.
# Usage: launcher.sh <path of sumwright>
# Without Xvfb, icewm or xdotool the second part says so and is skipped.
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
cap=90

# The launcher that just ran (its exit code in rc, its output in copy.out
# and copy.err) ended with 127 and said, in one line ended by its newline on
# standard error, that it could not start <program> for <reason>.
refused_as() {
    local case=$1 program=$2 reason=$3
    [ $rc -eq 127 ] || fail "launcher, window program $case: ended with $rc instead of 127"
    expected="Sumwright: Das Programm \"$program\" konnte nicht gestartet werden: $reason"
    [ "$(cat "$sandbox/copy.err"; echo .)" = "$expected"$'\n.' ] \
        || fail "launcher, window program $case: said \"$(cat -A "$sandbox/copy.err")\" instead of \"$expected\" and a newline"
    [ -s "$sandbox/copy.out" ] && fail "launcher, window program $case: wrote to standard output: $(cat "$sandbox/copy.out")"
}

# 1. Copies of the launcher whose window program is missing, may not be
#    run, lies below a file, is no program, is a link in a loop or is open
#    for writing.
for row in "missing|Die Datei oder das Verzeichnis ist nicht vorhanden." \
           "not executable|Zugriff verweigert (keine Berechtigung)." \
           "libexec a file|Ein Teil des Pfades ist kein Verzeichnis." \
           "not a program|Die Datei ist kein ausführbares Programm." \
           "a link loop|Zu viele symbolische Verknüpfungen (Schleife)." \
           "busy|Die Datei wird gerade benutzt."; do
    IFS='|' read -r case reason <<<"$row"
    root="$sandbox/copy-${case// /-}"
    mkdir -p "$root/bin"
    cp "$prog" "$root/bin/sumwright"
    program="$root/libexec/sumwright/sumwright"
    case $case in
        missing) ;;
        "libexec a file") : >"$root/libexec" ;;
        *) mkdir -p "$root/libexec/sumwright" ;;
    esac
    case $case in
        "not executable") cp "$window_program" "$program"; chmod 644 "$program" ;;
        "not a program") echo "no program" >"$program"; chmod 755 "$program" ;;
        "a link loop") ln -s sumwright "$program" ;;
        # A window program open for writing (as while it is being copied) is busy.
        busy) cp "$window_program" "$program"; exec 3>>"$program" ;;
    esac
    # Root too needs an execute bit to run a file: no ordinary user needed.
    timeout $cap "$root/bin/sumwright" -v >"$sandbox/copy.out" 2>"$sandbox/copy.err"
    rc=$?
    [ "$case" = busy ] && exec 3>&-
    refused_as "$case" "$program" "$reason"
    # The README's table of exit codes shows these words for 127.
    if [ "$case" = missing ]; then
        readme="$(dirname "$0")/../../README.md"
        grep -Fq "| 127 | the launcher could not start the window program (\"${expected/"$root"/…}\" on standard error) |" "$readme" \
            || fail "the README's exit code 127 does not show the launcher's words \"${expected/"$root"/…}\": $(grep -F '| 127 |' "$readme")"
    fi
done

# Starts the launcher with -v under early_signal's mode $@, through the
# command in the array `through` where one is set; its exit code in rc, its
# output in copy.out and copy.err. Fails where ptrace is refused.
through=()
traced_launch() {
    "${through[@]}" timeout $cap "$(dirname "$prog")/early_signal" "$@" "$prog" -v >"$sandbox/copy.out" 2>"$sandbox/copy.err"
    rc=$?
    [ "$(cat "$sandbox/copy.out")" != untraced ]
}

# The reasons no copy brings about (a want of memory, an error of the
# disk, a reason the launcher has no words of its own for): the system call
# that starts the window program is made to fail with that error number
# (under ptrace).
if [ "$(uname -m)" = x86_64 ]; then
    for row in "EPERM|1|Zugriff verweigert (keine Berechtigung)." \
               "EIO|5|Ein-/Ausgabefehler des Datenträgers." \
               "E2BIG|7|Die Argumente und die Umgebung sind zu groß." \
               "ENOMEM|12|Nicht genug Arbeitsspeicher." \
               "EISDIR|21|Der Pfad ist ein Verzeichnis, keine Datei." \
               "ENAMETOOLONG|36|Der Name ist zu lang." \
               "ELIBBAD|80|Systemfehler 80 (Accessing a corrupted shared library)."; do
        IFS='|' read -r case number reason <<<"$row"
        traced_launch failexec "$number" || { echo "SKIP: no ptrace here for the launcher's failed starts"; break; }
        refused_as "$case" "$window_program" "$reason"
    done
    # Nor a want of memory for the environment it hands over: 40000
    # variables, more than the C library's start-up leaves room for, and no
    # memory once main has begun.
    through=(perl -e '%ENV = (%ENV, map { ("FILL_$_", 1) } 1 .. 40000); exec @ARGV or die' --)
    traced_launch nomemory && refused_as "no memory" "$window_program" "Nicht genug Arbeitsspeicher."
    through=()
fi

# A launcher that cannot learn where it lies (no /proc, here in a mount
# namespace of its own, where that can be had) says so as well.
if unshare --mount --propagation private true 2>/dev/null; then
    timeout $cap unshare --mount --propagation private \
        sh -c 'mount -t tmpfs none /proc && exec "$1" -v' sh "$prog" >"$sandbox/noproc.out" 2>"$sandbox/noproc.err"
    rc=$?
    [ $rc -eq 127 ] || fail "launcher without /proc: ended with $rc instead of 127 ($(cat "$sandbox/noproc.err"))"
    expected="Sumwright: Der Ort dieses Programms ist nicht zu erfahren (/proc/self/exe): Die Datei oder das Verzeichnis ist nicht vorhanden. Das Programm wurde nicht gestartet."
    [ "$(cat "$sandbox/noproc.err")" = "$expected" ] \
        || fail "launcher without /proc: said \"$(cat "$sandbox/noproc.err")\" instead of \"$expected\""
else
    echo "SKIP: no mount namespace of its own for the launcher without /proc"
fi

# The hold is the launcher's first act: once its first system call has
# returned, it blocks all three requests (x86-64, where its entry point
# holds them before the C library starts).
if [ "$(uname -m)" = x86_64 ]; then
    signaller="$(dirname "$prog")/early_signal"
    first=$(timeout $cap "$signaller" first "$prog" -v 2>&1)
    case $first in
        untraced) echo "SKIP: no ptrace here for the launcher's first system call" ;;
        "first SigBlk "*)
            (( (0x${first#first SigBlk } & 0x4003) == 0x4003 )) \
                || fail "after the launcher's first system call, TERM, INT and HUP are not all blocked (${first#first })" ;;
        *) fail "the launcher's first system call was not seen: $first" ;;
    esac
fi

# A signal the parent had blocked stays blocked in the program, and only
# that one: started with SIGINT (or SIGHUP, or SIGTERM) blocked, the running
# program blocks that one and neither of the other two requests, and ends
# on one of those (SIGHUP, not SIGINT, which a job started in the
# background of a script ignores).
handles_term() {
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$window_program" ] || return 1
    local mask
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && (( 0x$mask & 0x4000 ))
}
# The held requests are let through just after the handlers are in place.
only_parents_blocked() {
    mask=$(sed -n 's/^SigBlk:[[:space:]]*//p' "/proc/$blocked_start/status")
    [ -n "$mask" ] && (( (0x$mask & 0x4003) == $1 ))
}
for row in "INT|0x0002|TERM" "HUP|0x0001|TERM" "TERM|0x4000|HUP"; do
    IFS='|' read -r name bit end <<<"$row"
    perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(POSIX->can("SIG" . shift)->())) or die; exec @ARGV or die' \
        "$name" "$prog" >"$sandbox/parent-blocked.log" 2>&1 &
    blocked_start=$!
    pids+=("$blocked_start")
    wait_for "handles_term $blocked_start" $cap || fail "started with SIG$name blocked, the program took no request to end within $cap s"
    wait_for "only_parents_blocked $bit" $cap \
        || fail "started with SIG$name blocked, the program blocks SigBlk $mask $cap s after its handlers (of TERM, INT, HUP only $name expected)"
    kill -"$end" "$blocked_start"
    wait_for "! kill -0 $blocked_start 2>/dev/null" $cap || fail "started with SIG$name blocked, the program did not end within $cap s of SIG$end"
done

# 2. The window on a real X server.
missing=()
for tool in Xvfb icewm xdotool; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: the window part needs ${missing[*]} (Debian: xvfb icewm xdotool)"
    echo "PASS"
    exit 0
fi
source "$(dirname "$0")/lib/xserver.bash"
start_xvfb window 1280x1024x24 $cap
export QT_QPA_PLATFORM=xcb
HOME="$sandbox/icewm" icewm >"$sandbox/icewm.log" 2>&1 &
pids+=($!)
wait_for "timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" $cap || fail "icewm did not start"

# The desktop's program that opens files: one of ours that writes down what
# it was given (grep's mask is the one the script was started with: the
# shell blocks SIGCHLD for itself while it waits, never for its commands).
mkdir -p "$sandbox/opener"
cat >"$sandbox/opener/xdg-open" <<OPENER
#!/bin/bash
{ echo "opened: \$*"; env; grep '^SigBlk:' /proc/self/status; } >"$sandbox/opened.part"
mv "$sandbox/opened.part" "$sandbox/opened.txt"
OPENER
chmod +x "$sandbox/opener/xdg-open"

# The help is given to the desktop's program only when the program folder
# holds it (it is bin, not libexec/sumwright, where the window program lies).
[ -f "$(dirname "$prog")/help.html" ] || fail "no help.html in the program folder $(dirname "$prog")"
# The launcher's two variables, inherited from a start before, give way to
# its own; the user's variables of names close to them are kept.
PATH="$sandbox/opener:$PATH" SUMWRIGHT_LAUNCHER=/elsewhere/sumwright SUMWRIGHT_HELD_REQUESTS=1 \
    SUMWRIGHT_LAUNCHERS=kept SUMWRIGHT_HELD_REQUESTS_X=kept "$prog" >"$sandbox/window.log" 2>&1 &
started=$!
pids+=("$started")
main_window() { timeout 10 xdotool search --onlyvisible --pid "$started" --name '^Sumwright' 2>/dev/null | head -n 1; }
wait_for "[ -n \"\$(main_window)\" ]" $cap || fail "the main window did not appear within $cap s"
[ "$(readlink "/proc/$started/exe")" = "$window_program" ] || fail "the launcher's process runs $(readlink "/proc/$started/exe"), not $window_program"

# Every thread of the window program: nothing blocked. The thread
# sanitizer's runtime has one thread of its own that blocks every signal.
runtime_threads=0
[ "$sanitizer" = tsan ] && runtime_threads=1
for status in /proc/"$started"/task/*/status; do
    mask=$(sed -n 's/^SigBlk:[[:space:]]*//p' "$status")
    [ -n "$mask" ] || continue
    if [ "$mask" = fffffffe7ffbfeff ] && [ $runtime_threads -gt 0 ]; then
        runtime_threads=$((runtime_threads - 1))
        continue
    fi
    (( 0x$mask == 0 )) || fail "thread $(sed -n 's/^Name:[[:space:]]*//p' "$status") of the running program blocks signals (SigBlk $mask)"
done

window=$(main_window)
timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || timeout 10 xdotool windowfocus --sync "$window"
timeout 10 xdotool key --window "$window" F1
wait_for "[ -f '$sandbox/opened.txt' ]" $cap || fail "F1 in the main window started no desktop program for the help within $cap s"
grep -q "^opened: .*$(dirname "$prog")/help.html" "$sandbox/opened.txt" \
    || fail "the desktop's program was not given the help of the program folder: $(head -n 1 "$sandbox/opened.txt")"
leaked=$(grep '^SUMWRIGHT_' "$sandbox/opened.txt" | grep -Fvx -e SUMWRIGHT_LAUNCHERS=kept -e SUMWRIGHT_HELD_REQUESTS_X=kept)
[ -z "$leaked" ] || fail "the process the program started inherited the launcher's variables: $leaked"
for kept in SUMWRIGHT_LAUNCHERS=kept SUMWRIGHT_HELD_REQUESTS_X=kept; do
    grep -Fqx "$kept" "$sandbox/opened.txt" || fail "the process the program started was not given the user's $kept"
done
blocked=$(sed -n 's/^SigBlk:[[:space:]]*//p' "$sandbox/opened.txt")
[ -n "$blocked" ] && (( 0x$blocked == 0 )) || fail "the process the program started inherited blocked signals (SigBlk $blocked)"

kill -TERM "$started"
wait_for "! kill -0 $started 2>/dev/null" $cap || fail "the program did not end within $cap s of SIGTERM"
wait "$started"
status=$?
[ $status -eq 0 ] || fail "the program ended with status $status instead of 0"
echo "PASS"
