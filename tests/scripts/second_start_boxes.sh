#!/bin/bash
# Boxes and second starts on real X servers, under icewm (the icon in its own
# tray) and under openbox with trayer:
# - The main window minimised while its question waits takes the progress
#   window and the question with it; a second start with "-v", one with
#   nothing and the tray icon's double click bring all three back, the
#   question above the window. So does the tray menu's first entry: a right
#   click on the icon opens the menu while the question waits, with the
#   standard task and the end switched off.
# - A task that comes due while the question waits adds a line to it: the
#   question grows above and left of its buttons, which stay where they are
#   on the screen.
# - A second start that is refused (the program busy with the question, a
#   folder, a missing path, two paths) says why on standard error and in a
#   box with the same words, and ends with 1 once the box is answered.
# What X has is read back: map state and stacking order of the window
# manager's clients.
# Usage: second_start_boxes.sh <path of sumwright>
# Without Xvfb, icewm, icesh, xwininfo, xprop or xdotool the test says so and
# is skipped; without openbox or trayer only that part is skipped.
set -u

source "$(dirname "$0")/lib/xtools.bash"

source "$(dirname "$0")/lib/sandbox.bash" "$1"
source "$(dirname "$0")/lib/xserver.bash"
export QT_LOGGING_RULES="sumwright.command.debug=true;sumwright.msgbox.debug=true;sumwright.tray.debug=true"
socket="$XDG_RUNTIME_DIR/$(basename "$prog").socket"
# Every wait below is for the thing it names; the cap only keeps a broken
# build from hanging the suite and is generous for a loaded machine.
cap=60

# Every X tool runs with a time limit, and xwininfo only with a window id.
map_state() { [ -n "$1" ] && timeout 10 xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
# The window ids of the root property $1 (a list of the window manager's
# clients), one a line, as xprop writes them (0x…).
client_ids() { timeout 10 xprop -root "$1" 2>/dev/null | sed 's/^[^#]*# //' | tr -d ' ' | tr ',' '\n'; }
# The client whose title is $1 (a pattern of xdotool's search), other than
# the window $2 if one is given.
client_named() {
    local id clients
    clients=$(client_ids _NET_CLIENT_LIST)
    for id in $(timeout 10 xdotool search --name "$1" 2>/dev/null); do
        id=$(printf '0x%x' "$id")
        [ "$id" = "${2:-}" ] && continue
        printf '%s\n' "$clients" | grep -qix "$id" && { echo "$id"; return 0; }
    done
    return 1
}
# The client of the process $1.
client_of() {
    local id
    for id in $(client_ids _NET_CLIENT_LIST); do
        timeout 10 xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$" && { echo "$id"; return 0; }
    done
    return 1
}
# True when every window named is viewable.
all_viewable() {
    local id
    for id in "$@"; do
        [ "$(map_state "$id")" = IsViewable ] || return 1
    done
}
# True when no window named is viewable.
none_viewable() {
    local id
    for id in "$@"; do
        [ "$(map_state "$id")" = IsViewable ] && return 1
    done
    return 0
}
# True when the window $1 lies above the window $2 in the stacking order.
above() {
    local list a b
    list=$(client_ids _NET_CLIENT_LIST_STACKING)
    a=$(printf '%s\n' "$list" | grep -nix "$1" | cut -d: -f1)
    b=$(printf '%s\n' "$list" | grep -nix "$2" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
# What the program's windows are, for a failure's words.
states() {
    local id
    for id in "$@"; do
        printf '%s %s; ' "$id" "$(map_state "$id")"
    done
}
# The tray menu: a wide mapped popup of the program (no frame, over the others).
menu_shown() {
    local id
    for id in $(timeout 10 xwininfo -root -tree | grep -F '("sumwright" "Sumwright")' | awk '{print $1}'); do
        timeout 10 xwininfo -id "$id" 2>/dev/null | awk '
            /Width:/ { wide = $2 >= 100 } /Map State: IsViewable/ { shown = 1 }
            /Override Redirect State: yes/ { popup = 1 } END { exit !(wide && shown && popup) }' && return 0
    done
    return 1
}
# The centre of the tray icon: the program's small window inside the tray.
icon_centre() {
    local line
    line=$(timeout 10 xwininfo -root -tree | grep -F '("sumwright" "Sumwright")' | grep -E ' [1-9][0-9]x[1-9][0-9]\+0\+0 ' | head -1)
    [ -n "$line" ] || return 1
    echo "$line" | sed -E 's/.* ([0-9]+)x([0-9]+)\+0\+0 +\+(-?[0-9]+)\+(-?[0-9]+).*/\1 \2 \3 \4/' \
        | awk '{ printf "%d %d\n", $3 + $1 / 2, $4 + $2 / 2 }'
}

mkdir -p "$sandbox/work"
printf 'alpha' >"$sandbox/work/a.txt"
# A check file whose digest is stale: its run ends in the question whether
# to update it.
check="$sandbox/work/checksum.md5"
printf '; check file\r\n\r\n%s\t%s\r\n' 00000000000000000000000000000000 a.txt >"$check"

# A task file $1 named $2 with the schedule $3 over the work folder.
write_task() {
    printf '%s\r\n' '; Sumwright' ';' '; 17.12.2026 08:00:00' '' 'files="1"          ' \
        'created="17.12.2026 08:00 [20261217080000]"' 'changed="17.12.2026 08:00 [20261217080000]"' \
        "name=\"$2\"" 'description=""' 'update="no"' "start_time=($3)" \
        'save_events=(new_files="no", changed_files="no", deleted_files="no")' \
        'messages=(new_files="no", changed_files="no", deleted_files="no")' \
        "location=(name=\"$sandbox/work/\", type=\"folder\", files=\"*\", subfolders=\"no\", hidden=\"no\")" '' \
        >"$1"
    printf '%s\t%s\r\n' "$(md5sum <"$sandbox/work/a.txt" | cut -c1-32)" "$sandbox/work/a.txt" >>"$1"
}
# A task that is not due for a year, made the standard task of the tray
# menu: its task file, its line in the task list and the settings file that
# names it (the stream of a property bag).
task="$sandbox/tasks/sicherung.md5"
mkdir -p "$sandbox/tasks"
year=$(($(date +%Y) + 1))
write_task "$task" Sicherung "type=\"once\", date=\"17.12.$year [${year}1217]\", time=\"12:00 [120000]\", repeat=\"no\""
# A text as the stream writes it: its length in bytes, then UTF-16 (ASCII only).
streamed_text() {
    local text=$1 bytes=$((${#1} * 2)) i
    printf "$(printf '\\x%02x' 0 0 $((bytes / 256)) $((bytes % 256)))"
    for ((i = 0; i < ${#text}; i++)); do printf '\x00%s' "${text:i:1}"; done
}
# The task list and the settings of a start: the standard task, the CPU gate
# off (on a loaded machine it would hold the due task for the load), and the
# task "Fotos" due two minutes on (the scheduler looks once a minute and
# takes a start up to two minutes late, so one of its looks finds it due).
with_standard_task() {
    mkdir -p "$data"
    local at
    at=$(date -d "@$(($(date +%s) + 120))" +%H%M)
    fotos_at="${at:0:2}:${at:2:2}"
    write_task "$sandbox/tasks/fotos.md5" Fotos "type=\"daily\", time=\"${at:0:2}:${at:2:2} [${at}00]\", repeat=\"no\""
    printf '1\tSicherung\tEinmal\t%s\t20261217080000\t\r\n1\tFotos\tTäglich\t%s\t20261217080000\t\r\n' \
        "$task" "$sandbox/tasks/fotos.md5" >"$data/tasks.dat"
    { printf 'SWST\x00\x01\x00\x00\x00\x02'; streamed_text StandardTask
      printf '\x00\x00\x00\x0a\x00'; streamed_text "$task"
      streamed_text chkCPU; printf '\x00\x00\x00\x02\x00\x00\x00\x00\x00'; } >"$data/settings.dat"
}
# The height of a place: left top right bottom.
height() { if [ $# -eq 4 ]; then echo $(($4 - $2)); else echo -1; fi; }
# The place of the window $1 on the screen: its left, top, right and bottom.
place() {
    timeout 10 xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, x + w, y + h }'
}

# A second start that is refused while the question waits: it says why on
# standard error and in a box, waits for the box and ends with 1. $1 names the
# case in failures, $2 are words the reason holds; the arguments follow.
refused_start() {
    local name=$1 words=$2 log="$sandbox/refused.log" pid box said
    shift 2
    "$prog" "$@" >"$log" 2>&1 &
    pid=$!
    pids+=("$pid")
    box=
    wait_for "box=\$(client_of $pid)" $cap || fail "$wm, $name: the refused second start showed no box: $(cat "$log")"
    wait_for "[ \"\$(map_state $box)\" = IsViewable ]" $cap || fail "$wm, $name: its box is not shown"
    kill -0 "$pid" 2>/dev/null || fail "$wm, $name: the second start ended without waiting for its box"
    said=$(sed -n 's/^Sumwright: //p' "$log" | head -1)
    [ -n "$said" ] || fail "$wm, $name: nothing said on standard error: $(cat "$log")"
    case $said in *"$words"*) ;; *) fail "$wm, $name: standard error does not say \"$words\": $said" ;; esac
    # The box's line of the log ends in the same words.
    awk -v w="box shown: Sumwright: $said" 'substr($0, length($0) - length(w) + 1) == w { f = 1 } END { exit !f }' "$log" \
        || fail "$wm, $name: the box does not say what standard error says: $(cat "$log")"
    # It takes the keyboard: Return answers it, and the start ends with 1.
    wait_for "[ \"\$(timeout 10 xdotool getactivewindow 2>/dev/null)\" = $((box)) ]" $cap \
        || fail "$wm, $name: the box did not get the keyboard"
    timeout 10 xdotool key Return
    wait_for "! kill -0 $pid 2>/dev/null" $cap || fail "$wm, $name: the box took no Return"
    wait "$pid"
    local rc=$?
    [ $rc -eq 1 ] || fail "$wm, $name: the refused second start ended with $rc instead of 1"
}

# The window manager $1 started by the function $2, the window minimised by
# the function $3 (given the window's id).
try_wm() {
    wm=$1
    local start=$2 minimise=$3
    start_xvfb "$wm" 1280x800x24 $cap
    export QT_QPA_PLATFORM=xcb
    mkdir -p "$sandbox/home-$wm"
    HOME="$sandbox/home-$wm" eval "$start" >"$sandbox/wm-$wm.log" 2>&1
    wait_for "timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" $cap \
        || fail "$wm did not start"

    cd "$sandbox"
    with_standard_task
    "$prog" "$check" >"$sandbox/first-$wm.log" 2>&1 &
    local first=$!
    pids+=("$first")
    local main= progress= box=
    # The progress window bears the question's title too until it first
    # shows a percentage: the question is the other window of that title,
    # looked for once the program has shown it.
    wait_for "[ -S '$socket' ] && grep -q '^sumwright.msgbox: box shown: Checkfile überprüfen: ' '$sandbox/first-$wm.log'" $cap \
        || fail "$wm: the question of the run did not come up: $(tail -3 "$sandbox/first-$wm.log")"
    main=$(client_named '^Sumwright$') || fail "$wm: no main window"
    wait_for "progress=\$(client_named '^Checkfile überprüfen - ')" $cap || fail "$wm: no progress window"
    wait_for "box=\$(client_named '^Checkfile überprüfen\$' $progress)" $cap \
        || fail "$wm: the question has no window of its own beside the progress window $progress"
    wait_for "all_viewable $main $progress $box" $cap || fail "$wm: not all shown: $(states $main $progress $box)"
    wait_for "icon_centre >/dev/null" $cap || fail "$wm: the icon never reached the tray"
    # The question's place before the due task's line: the task may come due
    # while the windows are minimised and brought back below (on a loaded
    # machine those take minutes), so its last place of the first height is
    # kept at each step.
    local shown unGrown
    shown=$(place "$box")
    unGrown=$shown
    local shown_at
    shown_at=$(date +%T)

    local way
    for way in "-v" "" double-click menu; do
        # Asked again every two seconds until the windows are unmapped: a
        # request before the window manager took the window is lost.
        local deadline=$((SECONDS + cap))
        until none_viewable $main $progress $box; do
            [ $SECONDS -lt $deadline ] || fail "$wm: minimising did not unmap the windows: $(states $main $progress $box)"
            $minimise "$main"
            wait_for "none_viewable $main $progress $box" 2
        done
        if [ "$way" = double-click ]; then
            local x y
            read -r x y < <(icon_centre)
            timeout 10 xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
        elif [ "$way" = menu ]; then
            # The menu stays open after the click and takes the keyboard: its
            # first entry is chosen with it.
            read -r x y < <(icon_centre)
            timeout 10 xdotool mousemove "$x" "$y" click 3
            wait_for menu_shown $cap || fail "$wm: a right click on the icon opened no menu while the question waits (the menu was filled $(grep -c "tray menu: " "$sandbox/first-$wm.log") times and closed: $(grep "tray menu closed" "$sandbox/first-$wm.log" | tail -1); the program's windows: $(timeout 10 xwininfo -root -tree | grep -cF '("sumwright" "Sumwright")'))"
            [ -n "${shots:-}" ] && import -window root "$shots/menu-$wm.png"
            timeout 10 xdotool key Down Return
            wait_for "! menu_shown" $cap || fail "$wm: the tray menu took no entry from the keyboard"
            local entries
            entries=$(sed -n 's/.*tray menu: //p' "$sandbox/first-$wm.log" | tail -1)
            for entry in 'Sumwright öffnen [on]' 'Auftrag "Sicherung" ausführen [off]' 'Beenden [off]'; do
                case "; $entries;" in *"; $entry;"*) ;; *) fail "$wm: the tray menu while the question waits lacks \"$entry\": $entries" ;; esac
            done
        else
            second_start 0 "$sandbox/second.log" $way
        fi
        wait_for "all_viewable $main $progress $box" $cap \
            || fail "$wm: the minimised window did not come back with its question ($way): $(states $main $progress $box)"
        wait_for "above $box $main" $cap || fail "$wm: the question ($way) is not above the window"
        local now
        now=$(place "$box")
        [ "$(height $now)" = "$(height $shown)" ] && unGrown=$now
    done
    [ -n "${shots:-}" ] && import -window root "$shots/back-$wm.png"

    # The task that comes due adds its line to the question; the question
    # grows, its lower right corner (and the buttons with it) stays.
    local before=$unGrown
    wait_for "grep -q '^sumwright.msgbox: box note: .*Fotos' '$sandbox/first-$wm.log'" 200 \
        || fail "$wm: the task due at $fotos_at was not noted in the question within 200 s (the question first seen at $shown_at, now $(date +%T)): $(tail -3 "$sandbox/first-$wm.log")"
    wait_for "[ \"\$(height \$(place $box))\" -gt $(height $shown) ]" $cap \
        || fail "$wm: the due task's line did not grow the question (at $before, first seen at $shown_at as $shown, now at $(place "$box")): $(grep 'box note' "$sandbox/first-$wm.log")"
    # The window manager's answer to a misplaced box, and its correction, come within the cap.
    wait_for "[ \"\$(place $box | cut -d' ' -f3-)\" = \"$(echo "$before" | cut -d' ' -f3-)\" ]" $cap \
        || fail "$wm: the question grew, but its lower right corner moved from $before to $(place "$box")"
    [ -n "${shots:-}" ] && import -window root "$shots/grown-$wm.png"

    # Refused second starts, each in a box of its own.
    refused_start busy "beschäftigt" "$check"
    [ -n "${shots:-}" ] && import -window root "$shots/refused-$wm.png"
    refused_start folder "Er ist ein Ordner, keine Datei." "$sandbox/work"
    refused_start missing "Er existiert nicht." "$sandbox/work/missing.md5"
    refused_start "two paths" "mehrere Pfade" "$check" "$sandbox/work/missing.md5"
    all_viewable $main $progress $box || fail "$wm: the running program's windows went: $(states $main $progress $box)"
    kill -0 "$first" 2>/dev/null || fail "$wm: the program ended"

    kill "$first" 2>/dev/null
    wait "$first" 2>/dev/null
    pkill_wm
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$data"
    echo "$wm: the window comes back with its question, refused starts say why in a box"
}

shots=${2:-}
wm_pids=()
pkill_wm() {
    local pid
    for pid in "${wm_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    wm_pids=()
}
minimise_icewm() { timeout 10 icesh -w "$1" minimize; }
minimise_openbox() { timeout 10 xdotool windowminimize "$1"; }
start_icewm() {
    icewm &
    wm_pids+=($!)
    pids+=($!)
}
start_openbox() {
    openbox &
    wm_pids+=($!)
    pids+=($!)
    trayer --edge top --align right --widthtype request --height 24 &
    wm_pids+=($!)
    pids+=($!)
}

try_wm icewm start_icewm minimise_icewm
if command -v openbox >/dev/null && command -v trayer >/dev/null; then
    try_wm openbox start_openbox minimise_openbox
else
    echo "SKIP: openbox or trayer is missing (Debian: openbox trayer); only icewm was tried"
fi
echo "PASS"
