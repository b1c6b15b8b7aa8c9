#!/bin/bash
# The scripts' cleanup kills only what a script started and is still its
# child: a number kept from a process that has ended, now another process's,
# is left alone (scripts run side by side, and a killed neighbour fails for
# no fault of its own).
# Usage: sandbox_cleanup.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"

# Whether the process $1 runs: a killed one whose parent has not taken its
# end yet is still there, as a zombie.
runs() {
    local state
    read -r state _ < <(process_state "$1") && [ "$state" != Z ]
}

sleep 600 &
own=$!
pids+=("$own")
# A process that is not this script's child: its parent, a subshell, ends at
# once and leaves it to the system. Its number stands for one that a process
# of this script had before.
( sleep 600 >/dev/null 2>&1 & echo $! >"$sandbox/other" )
other=$(cat "$sandbox/other")
[ -n "$other" ] && runs "$other" || fail "the stand-in for another's process did not start"
pids+=("$other")

end_started
wait_for "! runs $own" 60 || { kill "$other"; fail "the script's own process $own was not ended"; }
runs "$other" || fail "another's process $other, whose number the script had kept, was killed"
kill "$other"
wait "$own" 2>/dev/null
echo PASS
