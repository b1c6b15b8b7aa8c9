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

# A real X server under icewm for the boxes a refused start shows, named $1
# in its log and a failure: without Xvfb, icewm, xwininfo or xdotool the
# script ends here as passed, saying that only the start off screen was
# tried. Afterwards the program shows its boxes there and says on standard
# error what each box shows.
start_x_for_boxes() {
    local tool
    for tool in Xvfb icewm xwininfo xdotool; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing; only the start off screen was tried"; echo PASS; exit 0; }
    done
    start_xvfb "$1" 1280x800x24 $cap
    export QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="sumwright.msgbox.debug=true"
    icewm >"$sandbox/icewm.log" 2>&1 &
    pids+=($!)
    wait_for "timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" $cap || fail "icewm did not start"
}

# Waits up to $cap seconds for the start $started, named $1 in a failure, to
# show a box that says "Sumwright: $2", waits for its answer and has the
# keyboard; its window id in $box.
box_waits_with() {
    local name=$1 words=$2
    box=
    wait_for "box=\$(timeout 10 xdotool search --onlyvisible --pid $started 2>/dev/null | head -1); [ -n \"\$box\" ]" $cap \
        || fail "$name: no box shown: $(cat "$sandbox/err.log")"
    wait_for "grep -qF 'box shown: Sumwright: $words' '$sandbox/err.log'" $cap \
        || fail "$name: the box does not say why: $(cat "$sandbox/err.log")"
    kill -0 "$started" 2>/dev/null || fail "$name: ended without waiting for its box"
    wait_for "[ \"\$(timeout 10 xdotool getactivewindow 2>/dev/null)\" = $box ]" $cap \
        || fail "$name: the box did not get the keyboard"
}

# The picture of the box $box as shown on the screen, in $sandbox/box.png.
picture_of_box() { timeout 10 import -window "$box" "$sandbox/box.png" 2>/dev/null; }

# Whether import and convert (imagemagick) are there to look at a box: if
# not, says that the look at $1 is skipped.
can_look_at_box() {
    command -v import >/dev/null && command -v convert >/dev/null && return 0
    echo "skipped: $1 (import or convert is missing)"
    return 1
}

# The strongly red pixels of the box $box as shown on the screen.
red_pixels_of_box() {
    picture_of_box \
        && convert "$sandbox/box.png" -fx '(r > 0.6 && g < 0.35 && b < 0.35) ? 1 : 0' -format '%[fx:round(mean * w * h)]' info:
}

# Waits up to $cap seconds for the box $box, named $1 in a failure, to show
# the red sign of an error (a box of msgCritical), not the sign of a warning
# or a question. Without imagemagick it says so and checks nothing.
box_shows_the_error_sign() {
    can_look_at_box "the sign of the box ($1)" || return 0
    wait_for '[ "$(red_pixels_of_box)" -ge 200 ] 2>/dev/null' $cap \
        || fail "$1: the box does not show the red sign of an error ($(red_pixels_of_box) red pixels)"
}

# The buttons of the box $box as shown on the screen: the frames of at least
# 40 by 15 pixels in the lowest 50 pixels of its picture (its button bar).
buttons_of_box() {
    picture_of_box \
        && convert "$sandbox/box.png" -gravity South -crop x50+0+0 +repage -colorspace Gray -threshold 70% -negate \
            -define connected-components:verbose=true -connected-components 8 null: \
        | awk 'NR > 1 && $NF ~ /gray\(255\)/ { split($2, size, /[x+]/); if (size[1] >= 40 && size[2] >= 15) n++ } END { print n + 0 }'
}

# Fails, naming $1, unless the shown box $box has one button, OK: a box that
# only says why offers no choice. Without imagemagick it says so and checks
# nothing.
box_shows_only_ok() {
    can_look_at_box "the buttons of the box ($1)" || return 0
    local buttons
    buttons=$(buttons_of_box)
    [ "$buttons" = 1 ] || fail "$1: the box shows $buttons buttons instead of OK alone"
}
