# Shared by the scripts that start the real program: a throw-away sandbox with
# its own home, XDG folders and runtime folder, the program's path, the
# processes to kill on exit, and the helpers fail, wait_for and second_start.
# Source it with the path of sumwright:
#   source "$(dirname "$0")/lib/sandbox.bash" "$1"
# Afterwards: $prog, $window_program (the window program), $sandbox, $data (the data
# folder), the array pids.

prog=$(readlink -f "$1")
# The window program the launcher $prog starts: <root>/bin/sumwright starts
# <root>/libexec/sumwright/sumwright, whose process keeps the launcher's id.
window_program=$(readlink -f "$(dirname "$prog")/../libexec/sumwright/sumwright")
# The sanitizer whose runtime the window program carries: "asan", "tsan" or
# empty. A sanitizer's shadow memory leaves no room under a limit of the
# address space, and the thread sanitizer has a thread of its own.
sanitizer=$(readelf -d "$window_program" 2>/dev/null | sed -n 's/.*NEEDED.*lib\(asan\|tsan\)\.so.*/\1/p' | head -n 1)
# Whether prlimit's options $1 limit the address space of a program built
# with a sanitizer, which cannot start under such a limit: the case, named
# $2, is then said to be skipped.
skipped_for_sanitizer() {
    [ -n "$sanitizer" ] && [[ $1 == *--as=* ]] || return 1
    echo "skipped: $2 (built with $sanitizer)"
}
sandbox=$(mktemp -d)
pids=()

# Kills what this script started and is still running. A process that ended
# long ago has given its number back, and on a busy machine the number soon
# belongs to someone else's process (another test's, a build's): only a
# number that is still a child of this script is killed.
end_started() {
    local pid state parent
    for pid in "${pids[@]}"; do
        read -r state parent _ < <(process_state "$pid") && [ "$parent" = "$$" ] && kill -9 "$pid" 2>/dev/null
    done
}
# The state and what follows it in the kernel's line of the process $1 (its
# parent next); false when there is no such process. The name before them
# ends in ")" and may hold spaces.
process_state() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    echo "${stat##*) }"
}
cleanup() {
    end_started
    wait 2>/dev/null
    # Folders a script left read-only or closed are opened up first: an
    # ordinary user could remove nothing in them.
    chmod -R u+rwX "$sandbox" 2>/dev/null
    rm -rf "$sandbox"
}
trap cleanup EXIT

# Ends the script as failed, with every log of the sandbox.
fail() {
    echo "FAIL: $*"
    for log in "$sandbox"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
    done
    exit 1
}

mkdir -p "$sandbox/home/.local/share" "$sandbox/home/.config" "$sandbox/home/.cache" \
         "$sandbox/home/.local/state" "$sandbox/run" "$sandbox/tmp"
chmod 700 "$sandbox/run"
export HOME="$sandbox/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$sandbox/run" TMPDIR="$sandbox/tmp"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

data="$XDG_DATA_HOME/Sumwright"

# Waits up to $2 seconds for the command $1 to succeed.
wait_for() {
    local deadline=$((SECONDS + $2))
    until eval "$1"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.05
    done
}

# A second start of the program with the arguments after $2, its output in
# the log $2: fails unless it ends by itself with the code $1. A second start
# does not wait for the running instance beyond its own time-out, so only a
# hang reaches $cap seconds (set by the script).
second_start() {
    local expected=$1 log=$2
    shift 2
    timeout "$cap" "$prog" "$@" >"$log" 2>&1
    local rc=$?
    [ $rc -eq 124 ] && fail "a second start ($*) did not end within $cap s"
    [ $rc -eq "$expected" ] || fail "a second start ($*) ended with code $rc instead of $expected"
}

# Starts the command after $2 (the program, perhaps behind prlimit or
# setpriv) on a fresh data folder, its output in the log $2: fails unless it
# writes its settings within $cap seconds and then ends with code 0 on
# SIGTERM. $1 names the start in a failure.
starts_and_ends_cleanly() {
    local name=$1 log=$2 started status
    shift 2
    rm -rf "$data"
    "$@" >"$log" 2>&1 &
    started=$!
    pids+=("$started")
    wait_for "[ -s '$data/settings.dat' ]" $cap || fail "$name: the program did not start (no settings within $cap s)"
    kill -TERM "$started"
    wait_for "! kill -0 $started 2>/dev/null" $cap || fail "$name: the program did not end within $cap s of SIGTERM"
    wait "$started"
    status=$?
    [ $status -eq 0 ] || fail "$name: the program ended with status $status instead of 0"
}

# Starts the program under the limits $1 (prlimit's options, one or more) in
# the background on a fresh data folder (its process id in $started; prlimit
# becomes the program), its standard error in $sandbox/err.log.
start_under() {
    rm -rf "$data"
    # shellcheck disable=SC2086 # $1 holds one or more options
    prlimit $1 "$prog" >"$sandbox/out.log" 2>"$sandbox/err.log" &
    started=$!
    pids+=("$started")
}

# Waits up to $cap seconds for the start $started, named $1 in a failure, to
# end refused: with code 1, the line "Sumwright: $2" on standard error, ended
# with a line end, and no settings written.
ended_refused() {
    local name=$1 words=$2 rc
    wait_for "! kill -0 $started 2>/dev/null" $cap || fail "$name: the program did not end within $cap s"
    wait "$started"
    rc=$?
    [ $rc -eq 1 ] || fail "$name: ended with code $rc instead of 1"
    grep -qxF "Sumwright: $words" "$sandbox/err.log" || fail "$name: stderr does not say why: $(cat "$sandbox/err.log")"
    [ -z "$(tail -c 1 "$sandbox/err.log")" ] || fail "$name: the words on stderr do not end their line"
    [ -e "$data/settings.dat" ] && fail "$name: a start that was refused wrote its settings"
}
