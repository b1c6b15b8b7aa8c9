# Shared by the scripts that need a real X server. Source it after
# sandbox.bash (it uses $sandbox, pids, fail and wait_for).

# Starts Xvfb with one screen of $2 (e.g. 1280x1024x24) on a display it
# chooses itself (-displayfd): two tests never take one number, and a lock a
# killed server left behind is no obstacle. Waits up to $3 seconds for the
# number and again for the server to answer; sets DISPLAY and `server` (its
# process id) and adds it to `pids`. $1 names the server in its log, its
# number file and a failure. The server does not reset when its last client
# goes (-noreset): the probe that saw it answer is such a client, and a
# client that came during the reset, as the window manager started next
# did on a busy machine, was turned away ("Can't open display").
start_xvfb() {
    local name=$1 screen=$2 cap=$3 number="$sandbox/display-$1"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$number" >"$sandbox/xvfb-$name.log" 2>&1 &
    server=$!
    pids+=("$server")
    wait_for "[ -s '$number' ]" "$cap" || fail "$name: Xvfb did not start (no display number within $cap s)"
    export DISPLAY=":$(head -n 1 "$number")"
    wait_for "timeout 10 xwininfo -root >/dev/null 2>&1" "$cap" \
        || fail "$name: Xvfb on $DISPLAY did not answer within $cap s"
}
