#!/bin/bash
# The tray icon takes the user's clicks in the trays of real window managers:
# in icewm's own tray and in an XEmbed tray (trayer) beside it, each on an X
# server of its own. A right click on the icon opens the tray menu, a double
# click hides the shown main window and shows it again. A tray that takes the
# icon over the session bus instead reports a right click and a click only:
# the menu opens and the click hides and shows the window the same way.
# Needs Xvfb, icewm, xdotool and xwininfo; trayer for the second tray,
# dbus-daemon, dbus-send and the test host sni_watcher (built beside the
# program) for the third. A missing program skips that part with a message.
# Usage: tray_clicks.sh <path of sumwright> [folder for screenshots]
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
source "$(dirname "$0")/lib/xserver.bash"
shots=${2:-}
# How long the program, the tray and the window manager may take to answer on a
# loaded machine: only a fault takes longer.
cap=90

missing=()
for tool in Xvfb icewm xdotool xwininfo; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: the tray test needs ${missing[*]} (Debian: xvfb icewm xdotool x11-utils)"
    exit 0
fi

# The program's mapped windows at least 100 pixels wide, each as "<id> <override redirect>".
wide_windows() {
    xwininfo -root -tree | grep -F '("sumwright" "Sumwright")' | while read -r id _; do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Width:/ { wide = $2 >= 100 }
            /Map State: IsViewable/ { shown = 1 }
            /Override Redirect State:/ { override = $4 }
            END { if (wide && shown) print id, override }'
    done
}

# The main window: a wide window the window manager frames.
main_shown() {
    wide_windows | grep -q ' no$'
}

# The tray menu: a wide popup of the program (no frame, over the others).
menu_shown() {
    wide_windows | grep -q ' yes$'
}

# The centre of the icon: the program's window inside the tray's embedder.
icon_centre() {
    local line
    line=$(xwininfo -root -tree | grep -F '("sumwright" "Sumwright")' | grep -E ' [1-9][0-9]x[1-9][0-9]\+0\+0 ' | head -1)
    [ -n "$line" ] || return 1
    # "<w>x<h>+0+0  +<x>+<y>": the absolute place is the second pair.
    echo "$line" | sed -E 's/.* ([0-9]+)x([0-9]+)\+0\+0 +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/' | \
        awk '{ printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2 }'
}

# Runs the clicks against the tray that `start_tray` starts; $1 names it.
try_tray() {
    local name=$1 start_tray=$2
    start_xvfb "$name" 1280x800x24 30
    eval "$start_tray" >"$sandbox/tray-$name.log" 2>&1 &
    local tray=$!
    pids+=("$tray")
    wait_for "xwininfo -root -tree | grep -q -E 'SystemTray|panel|trayer'" $cap || \
        fail "$name: the tray did not come up"
    sleep 1

    QT_QPA_PLATFORM=xcb "$prog" >"$sandbox/program-$name.log" 2>&1 &
    local program=$!
    pids+=("$program")
    wait_for "icon_centre >/dev/null" $cap || fail "$name: the icon never reached the tray"
    wait_for "main_shown" $cap || fail "$name: the main window was not shown at the first start"
    local x y
    read -r x y < <(icon_centre)

    # A right click opens the menu; so does the next one at once after Escape
    # closed it (within the toolkit's double-click time).
    local round
    for round in 1 2; do
        xdotool mousemove "$x" "$y" click 3
        wait_for "menu_shown" $cap || fail "$name: a right click on the icon at $x,$y opened no menu (round $round); the program shows: $(wide_windows | tr "\n" ";")"
        if [ -n "$shots" ] && [ "$round" = 1 ] && command -v import >/dev/null; then
            import -window root "$shots/tray-menu-$name.png"
        fi
        xdotool key Escape
        wait_for "! menu_shown" $cap || fail "$name: Escape did not close the tray menu"
    done

    # A right double click elsewhere (the main window's button row, where
    # no menu belongs) opens no tray menu.
    local main_id mx my mw mh
    main_id=$(wide_windows | awk '$2 == "no" { print $1; exit }')
    read -r mx my mw mh < <(xwininfo -id "$main_id" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }')
    xdotool mousemove $((mx + mw / 2)) $((my + mh - 12)) click --repeat 2 --delay 80 3
    sleep 1
    ! menu_shown || fail "$name: a right double click in the main window opened the tray menu"

    # A double click hides the shown window, the next one shows it again.
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
    wait_for "! main_shown" $cap || fail "$name: a double click on the icon did not hide the main window"
    xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
    wait_for "main_shown" $cap || fail "$name: a double click on the icon did not show the hidden main window"

    kill "$program" "$tray" 2>/dev/null
    wait "$program" "$tray" 2>/dev/null
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$data"
    echo "$name: menu and double click work"
}

# The tray on the session bus: the host calls the item's ContextMenu and
# Activate, as such trays do for a right click and a click.
try_bus_tray() {
    local watcher_program
    watcher_program="$(dirname "$prog")/sni_watcher"
    for tool in dbus-daemon dbus-send "$watcher_program"; do
        command -v "$tool" >/dev/null || {
            echo "SKIP: the tray on the session bus needs $tool (Debian: dbus, dbus-bin; the test's sni_watcher)"
            return 0
        }
    done
    start_xvfb bus 1280x800x24 30
    local address bus
    { read -r address; read -r bus; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    [ -n "$bus" ] || fail "bus: no session bus started"
    pids+=("$bus")
    export DBUS_SESSION_BUS_ADDRESS=$address
    "$watcher_program" >"$sandbox/items.txt" 2>"$sandbox/watcher-bus.log" &
    pids+=($!)
    icewm >"$sandbox/tray-bus.log" 2>&1 &
    local wm=$!
    pids+=("$wm")
    wait_for "dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
              string:org.kde.StatusNotifierWatcher >/dev/null 2>&1" 30 || fail "bus: the host never took its name"

    QT_QPA_PLATFORM=xcb "$prog" >"$sandbox/program-bus.log" 2>&1 &
    local program=$!
    pids+=("$program")
    wait_for "[ -s '$sandbox/items.txt' ]" $cap || fail "bus: the icon never registered with the host"
    wait_for "main_shown" $cap || fail "bus: the main window was not shown at the first start"
    local item dest path
    item=$(head -1 "$sandbox/items.txt")
    dest=${item%%/*}
    path=/${item#*/}
    [ "$path" = "/$item" ] && path=/StatusNotifierItem
    call() { dbus-send --session --type=method_call --dest="$dest" "$path" "org.kde.StatusNotifierItem.$1" int32:1200 int32:780; }

    call ContextMenu
    wait_for "menu_shown" $cap || fail "bus: the host's right click (ContextMenu) opened no menu"
    if [ -n "$shots" ] && command -v import >/dev/null; then
        import -window root "$shots/tray-menu-bus.png"
    fi
    xdotool key Escape
    wait_for "! menu_shown" $cap || fail "bus: Escape did not close the tray menu"
    call Activate
    wait_for "! main_shown" $cap || fail "bus: the host's click (Activate) did not hide the main window"
    call Activate
    wait_for "main_shown" $cap || fail "bus: the host's click (Activate) did not show the hidden main window"

    kill "$program" "$wm" 2>/dev/null
    wait "$program" "$wm" 2>/dev/null
    kill "$server" "$bus" 2>/dev/null
    unset DBUS_SESSION_BUS_ADDRESS
    rm -rf "$data"
    echo "bus: menu and click work"
}

unset DBUS_SESSION_BUS_ADDRESS
try_tray icewm "icewm"
if command -v trayer >/dev/null; then
    try_tray trayer "trayer --edge top --align right --widthtype request --height 24"
else
    echo "SKIP: trayer is missing (Debian: trayer); the XEmbed tray beside icewm's was not tried"
fi
try_bus_tray
echo "PASS"
