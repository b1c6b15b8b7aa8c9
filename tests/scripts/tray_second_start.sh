#!/bin/bash
# On a real X server with icewm: the window hidden in icewm's tray or in the
# program's own tray comes back for a second start with "-v" or with
# nothing; a second start with a check file brings the window and its
# question box, which lies whole on the screen above the window and takes
# the keyboard and the mouse. What X has is read back (map state, geometry,
# stacking order).
# Usage: tray_second_start.sh <path of sumwright>
# Without Xvfb, icewm, icesh, xwininfo or xdotool the test says so and is
# skipped.
set -u

source "$(dirname "$0")/lib/xtools.bash"

source "$(dirname "$0")/lib/sandbox.bash" "$1"
source "$(dirname "$0")/lib/xserver.bash"
export QT_LOGGING_RULES="sumwright.relay.debug=true;sumwright.command.debug=true"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"
# Every wait below is for the thing it names; the cap only keeps a broken
# build from hanging the suite and is generous for a loaded machine.
cap=60

# An X server, and icewm on it; icewm keeps a minimised window of the
# program in its own tray.
start_xvfb xvfb 1280x1024x24 $cap
export QT_QPA_PLATFORM=xcb
mkdir -p "$sandbox/icewm/.icewm"
printf 'sumwright.tray: 2\n' >"$sandbox/icewm/.icewm/winoptions"
HOME="$sandbox/icewm" icewm >"$sandbox/icewm.log" 2>&1 &
pids+=($!)
wait_for "timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" $cap || fail "icewm did not start"
# The system tray of icewm's task bar is there once its clock is.
wait_for "timeout 10 xwininfo -root -tree | grep -q 'icewm'" $cap || fail "icewm's task bar did not appear"

# Every X tool runs with a time limit, and xwininfo only with a window id
# (without one it waits for a click).
map_state() { [ -n "$1" ] && timeout 10 xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
# True when the window $1 is viewable inside icewm's frame: icewm unmaps a
# window for a moment while it puts it into its frame.
framed_viewable() {
    [ "$(map_state "$1")" = IsViewable ] \
        && ! timeout 10 xwininfo -children -id "$1" 2>/dev/null | grep -q 'Parent window id: .*(the root window)'
}
# The window ids of the root property $1 (a list of icewm's clients), one
# a line, as xprop writes them (0x…).
client_ids() { timeout 10 xprop -root "$1" 2>/dev/null | sed 's/^[^#]*# //' | tr -d ' ' | tr ',' '\n'; }
# True when icewm keeps the window $1 among its clients. The program's icon
# in icewm's tray is reparented there and named like the main window, but
# it is no client: a busy machine may list it first.
managed() { client_ids _NET_CLIENT_LIST | grep -qix "$(printf '0x%x' "$1")"; }
# The first viewable, framed top-level window that `xdotool search` finds
# with the arguments given, of the window manager's clients.
first_framed() {
    local id
    for id in $(timeout 10 xdotool search --onlyvisible "$@" 2>/dev/null); do
        framed_viewable "$id" && managed "$id" && { echo "$id"; return 0; }
    done
    return 1
}
# The first viewable, framed top-level window whose name is exactly $1.
viewable_named() { first_framed --name "^$1\$"; }

# A box before any window of the program (a data folder whose lock is a link
# someone planted), on a desktop where nothing of the program shows yet:
# whole on the screen, and it takes the keyboard at once: Return answers it
# and the start ends.
other="$sandbox/other"
mkdir -p "$other/Sumwright" "$sandbox/run2"
chmod 700 "$sandbox/run2"
ln -s "$sandbox/nowhere" "$other/Sumwright/.lock"
XDG_DATA_HOME="$other" XDG_RUNTIME_DIR="$sandbox/run2" "$prog" >"$sandbox/locked.log" 2>&1 &
locked=$!
pids+=("$locked")
box=
wait_for "box=\$(first_framed --pid $locked)" $cap || fail "no box came up for the planted lock"
read -r x y w h < <(timeout 10 xwininfo -id "$box" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
                                                    /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 1024 ] \
    || fail "the box for the planted lock is not whole on the screen: ${w}x${h} at $x,$y"
wait_for "[ \"\$(timeout 10 xdotool getactivewindow 2>/dev/null)\" = '$box' ]" $cap \
    || fail "the box for the planted lock did not get the keyboard"
timeout 10 xdotool key Return
wait_for "! kill -0 $locked 2>/dev/null" $cap || fail "the box for the planted lock took no Return"
[ -e "$sandbox/nowhere" ] && fail "a file was made behind the planted lock"

cd "$sandbox"
"$prog" >"$sandbox/first.log" 2>&1 &
first=$!
pids+=("$first")
window=
wait_for "[ -S '$socket' ] && window=\$(viewable_named Sumwright)" $cap || fail "the first window did not show"

# A check file of one file whose digest is stale: its run ends in the
# question whether to update it.
mkdir -p "$sandbox/work"
printf 'alpha' >"$sandbox/work/a.txt"
check="$sandbox/work/checksum.md5"
printf '; check file\r\n\r\n%s\t%s\r\n' 00000000000000000000000000000000 a.txt >"$check"

hide() {
    local deadline=$((SECONDS + cap))
    # Asked again every two seconds until the window is unmapped: on a busy
    # machine a request that comes before icewm has taken the window is lost.
    until [ "$(map_state $window)" = IsUnMapped ]; do
        [ $SECONDS -lt $deadline ] || fail "hiding in the $1 did not unmap the window within $cap s"
        case $1 in
            icewm-tray) timeout 10 icesh -w "$window" minimize ;;
            # The window manager's close: the program keeps running in its tray.
            own-tray) timeout 10 icesh -w "$window" close ;;
        esac
        wait_for "[ \"\$(map_state $window)\" = IsUnMapped ]" 2
    done
}

# The client windows from the bottom of the stack up, as icewm keeps them.
stacking() { timeout 10 xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/^[^#]*# //'; }
# True when the window $1 lies above the main window in that order.
box_above() {
    local list box_at main_at
    list=$(client_ids _NET_CLIENT_LIST_STACKING)
    box_at=$(printf '%s\n' "$list" | grep -nix "$(printf '0x%x' "$1")" | cut -d: -f1)
    main_at=$(printf '%s\n' "$list" | grep -nix "$(printf '0x%x' "$window")" | cut -d: -f1)
    [ -n "$box_at" ] && [ -n "$main_at" ] && [ "$box_at" -gt "$main_at" ]
}

# The question box of the file's run: viewable, whole on the screen, above
# the window; echoes its id.
question_box() {
    local box root_w root_h x y w h
    box=
    wait_for "box=\$(viewable_named 'Checkfile überprüfen')" $cap || fail "no question box came up ($1)"
    read -r root_w root_h < <(timeout 10 xwininfo -root | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')
    read -r x y w h < <(timeout 10 xwininfo -id "$box" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
                                                /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}')
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$root_w" ] && [ $((y + h)) -le "$root_h" ] \
        || fail "the question box ($1) is not whole on the screen: ${w}x${h} at $x,$y on ${root_w}x${root_h}"
    wait_for "box_above $box" $cap || fail "the question box ($1) is not above the window: $(stacking)"
    echo "$box"
}

for way in icewm-tray own-tray; do
    for args in "-v" ""; do
        hide $way
        second_start 0 "$sandbox/second.log" $args
        wait_for "[ \"\$(map_state $window)\" = IsViewable ]" $cap \
            || fail "the window hidden in the $way did not come back for a second start with \"$args\""
    done

    # With the file: the window comes back with the run's question box.
    hide $way
    second_start 0 "$sandbox/second.log" "$check"
    wait_for "grep -qF 'verifying $check' '$sandbox/first.log'" $cap || fail "the file was not verified ($way)"
    wait_for "framed_viewable $window" $cap || fail "the window stayed hidden behind its question box ($way)"
    # A failure inside the box's checks ends the subshell with its words.
    box=$(question_box "$way, keyboard") || { echo "$box"; exit 1; }
    # It takes the keyboard: Escape answers it.
    timeout 10 xdotool key Escape
    wait_for "[ \"\$(map_state $box)\" != IsViewable ]" $cap || fail "the question box took no Escape ($way)"

    # And the mouse: a click on its button "Nein" answers it.
    hide $way
    second_start 0 "$sandbox/second.log" "$check"
    wait_for "framed_viewable $window" $cap || fail "the window stayed hidden behind its question box ($way)"
    box=$(question_box "$way, mouse") || { echo "$box"; exit 1; }
    read -r bx by bw < <(timeout 10 xwininfo -id "$box" | awk '/Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4}
                                                  /^ *Width:/{w=$2} END{print x, y, w}')
    # The button "Nein" is the last one at the box's lower right.
    bh=$(timeout 10 xwininfo -id "$box" | awk '/^ *Height:/{print $2}')
    timeout 10 xdotool mousemove $((bx + bw - 50)) $((by + bh - 24)) click 1
    wait_for "[ \"\$(map_state $box)\" != IsViewable ]" $cap || fail "the question box took no click ($way)"
    kill -0 "$first" 2>/dev/null || fail "the program ended"
done

echo "PASS"
