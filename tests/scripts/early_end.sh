#!/bin/bash
# SIGTERM in the first moments of a start ends the program cleanly: the
# request is taken from the very start (the launcher's first instruction),
# before the toolkit reaches the display. A start whose display never answers ends with code 0 and its last
# words; a start signalled at once or within its first seconds ends as the
# end of the session does (code 0, settings written).
# Usage: early_end.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
# The waits below wait for what they check; the bound only names a hang. A
# start told to end is given up to 60 s to reach its event loop (a loaded
# machine, a font cache being built), then the 5 s of the ordinary end.
cap=90

# True once the window program runs in the process (not the shell's fork
# before it has handlers of its own, nor the launcher) and has its handler
# for SIGTERM (bit 15 of the caught signals).
handles_term() {
    local mask
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$window_program" ] || return 1
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && (( 0x$mask & 0x4000 ))
}

# Waits for the process to end and gives its status in $status.
ended() {
    wait_for "! kill -0 $1 2>/dev/null" $cap || fail "$2: the program did not end within $cap s of SIGTERM"
    wait "$1" 2>/dev/null
    status=$?
}

# 1. A display that takes the connection and never answers: the toolkit
#    waits for it for ever. The request to end is taken all the same.
mkdir -p /tmp/.X11-unix 2>/dev/null
display=
for n in $(seq 700 799); do
    [ -e "/tmp/.X11-unix/X$n" ] || { display=$n; break; }
done
[ -n "$display" ] || fail "no free display number"
perl -MIO::Socket::UNIX -e '
    my ($path, $stop) = @ARGV;
    my $server = IO::Socket::UNIX->new(Type => IO::Socket::SOCK_STREAM(), Local => $path, Listen => 4) or exit 1;
    my @held;
    $server->blocking(0);
    for (1 .. 2400) {
        last if -e $stop;
        while (my $c = $server->accept) { push @held, $c; }
        select(undef, undef, undef, 0.05);
    }
    unlink $path;
' "/tmp/.X11-unix/X$display" "$sandbox/mute.stop" &
mute=$!
pids+=("$mute")
trap 'touch "$sandbox/mute.stop"; wait $mute 2>/dev/null; rm -f "/tmp/.X11-unix/X$display"; cleanup' EXIT
wait_for "[ -S /tmp/.X11-unix/X$display ]" $cap || fail "the display that never answers did not listen"

QT_QPA_PLATFORM=xcb DISPLAY=":$display" "$prog" >"$sandbox/mute.log" 2>&1 &
silent=$!
pids+=("$silent")
wait_for "handles_term $silent" $cap || fail "the program took no request to end while it waited for its display"
kill -TERM "$silent"
ended "$silent" "waiting for the display"
[ $status -eq 0 ] || fail "the start waiting for its display ended with status $status instead of 0"
grep -qF "wird auf Anforderung beendet" "$sandbox/mute.log" || fail "the start waiting for its display left no words"
touch "$sandbox/mute.stop"

# 2. Off the screen: SIGTERM before the handler is there, while requests to
#    end are held back, at once and after short delays: the request waits
#    for the handler and the start ends cleanly. The helper catches the
#    holder in that moment; a start it catches only later is tried again.
#    Started directly, the window program holds them from its first code
#    (before the libraries start). Started as the user starts it, the
#    launcher holds them from its first instruction, and the hold lasts
#    through the exec and the dynamic loader's work on the window program,
#    which takes over what the launcher held. The launcher's moment is too
#    short to be caught from outside on a busy machine, so the helper runs
#    it under ptrace up to the hold ("traced"); where ptrace is refused, it
#    watches from outside and tries more often.
signaller="$(dirname "$prog")/early_signal"
[ -x "$signaller" ] || fail "no early_signal beside the program"
[ -x "$window_program" ] || fail "no window program at $window_program"
for row in "window program:$window_program:held:5" "launcher:$prog:traced:40"; do
    IFS=: read -r who started mode attempts <<<"$row"
    for delay_us in 0 1000 5000 20000 50000; do
        what="SIGTERM $delay_us µs after the $who held it"
        outcome=
        for ((attempt = 1; attempt <= attempts; attempt++)); do
            rm -rf "$data"
            if [ "$mode" = traced ]; then
                outcome=$(timeout -s KILL $cap "$signaller" traced "$delay_us" "$started" 2>"$sandbox/held.log")
                [ "$outcome" = untraced ] && mode=held
            fi
            if [ "$mode" = held ]; then
                outcome=$(timeout -s KILL $cap "$signaller" held "$delay_us" "$started" "$started" 2>"$sandbox/held.log")
            fi
            case $outcome in late*) continue ;; esac
            break
        done
        case $outcome in
            "held exit 0 "*) ;;
            "held running "*) fail "$what: the program still ran 80 s later, the request still blocked? (${outcome#held running })" ;;
            held*) fail "$what: the program ended with ${outcome#held } instead of exit 0" ;;
            late*) fail "the $who never held a request to end back before the window program's handler was there, so one in its first moments ends it by the signal ($attempts starts: $outcome)" ;;
            *) fail "$what: no end seen ($outcome)" ;;
        esac
        [ -s "$data/settings.dat" ] || fail "$what: settings.dat was not written"
        leftovers=$(find "$data" -name '.sumwright-save-*' 2>/dev/null)
        [ -z "$leftovers" ] || fail "$what: half-written files left: $leftovers"
    done
done

# 3. Off the screen: SIGTERM as soon as the handler is there, and at moments
#    within the first seconds. Each start on a fresh data folder ends cleanly
#    and writes its settings, however long the start takes: the grace of the
#    end counts from when the program answers.
for delay in 0 0.2 0.5 1 2 3; do
    rm -rf "$data"
    "$prog" >"$sandbox/early.log" 2>&1 &
    early=$!
    pids+=("$early")
    wait_for "handles_term $early" $cap || fail "the program took no request to end ($delay s)"
    sleep "$delay"
    kill -TERM "$early"
    ended "$early" "SIGTERM $delay s after the handler"
    [ $status -eq 0 ] || fail "SIGTERM $delay s after the handler: the program ended with status $status instead of 0"
    [ -s "$data/settings.dat" ] || fail "SIGTERM $delay s after the handler: settings.dat was not written"
done

echo "PASS"
