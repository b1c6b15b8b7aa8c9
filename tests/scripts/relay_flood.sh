#!/bin/bash
# Hundreds of idle connections to the running program's socket, from the
# user's own processes: the program keeps only a few of them open, and an
# ordinary second start is still answered and its file taken.
# Usage: relay_flood.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
export QT_LOGGING_RULES="sumwright.relay.debug=true"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"
cap=90

"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for "[ -S '$socket' ]" $cap || fail "the first instance does not listen"
# Its descriptors once it has settled.
sleep 1
before=$(ls /proc/$first/fd | wc -l)

# 400 connections that send nothing, held open until the flood is told to end.
perl -MIO::Socket::UNIX -e '
    my ($path, $ready, $stop) = @ARGV;
    my @held;
    for (1 .. 400) {
        my $s = IO::Socket::UNIX->new(Type => IO::Socket::SOCK_STREAM(), Peer => $path, Blocking => 0);
        push @held, $s if $s;
    }
    my $f;
    open($f, ">", $ready) or die "cannot write $ready";
    print $f scalar(@held), "\n";
    close $f;
    for (1 .. 1200) { last if -e $stop; select(undef, undef, undef, 0.05); }
' "$socket" "$sandbox/flood.ready" "$sandbox/flood.stop" &
flood=$!
pids+=("$flood")
wait_for "[ -s '$sandbox/flood.ready' ]" $cap || fail "the idle connections were not made"
made=$(cat "$sandbox/flood.ready")
[ "$made" -ge 20 ] || fail "only $made idle connections could be made"

# While they are held: the program keeps few descriptors for them.
sleep 0.5
during=$(ls /proc/$first/fd | wc -l)
[ $((during - before)) -le 9 ] || fail "the program holds $((during - before)) more descriptors with $made idle connections"

# An ordinary second start with a file is answered and the file is taken.
echo "x" >"$sandbox/check.md5"
timeout $cap "$prog" "$sandbox/check.md5" >"$sandbox/second.log" 2>&1
rc=$?
[ $rc -eq 0 ] || fail "the second start during the flood ended with code $rc"
wait_for "grep -qF 'command read: $sandbox/check.md5' '$sandbox/first.log'" $cap \
    || fail "the running program did not take the file of the second start"

touch "$sandbox/flood.stop"
wait "$flood"
kill -0 "$first" 2>/dev/null || fail "the running program ended"
# The file's run may keep a few descriptors of its own; none are left of the flood.
after=$(ls /proc/$first/fd | wc -l)
[ $((after - before)) -le 9 ] || fail "the program holds $((after - before)) more descriptors after the flood"
echo "PASS"
