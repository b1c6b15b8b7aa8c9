#!/bin/bash
# A start without a display to show the windows on: the program says in its
# own words that it needs a desktop session and ends with exit code 1 (not
# the toolkit's abort), writing nothing. A platform that needs no display
# (offscreen) is not refused. Without a display, the missing display is
# named, also under limits the start would refuse as well.
# Usage: no_display.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"

# A display number nobody serves: no lock file, no socket.
free=150
while [ -e "/tmp/.X$free-lock" ] || [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done

# <name>|<environment>|<what stderr says after the common words>|<prlimit's options>
while IFS='|' read -r name environment why limits; do
    read -r -a assignments <<<"${environment//FREE/$free}"
    read -r -a limited <<<"${limits:+prlimit $limits}"
    timeout 60 "${limited[@]}" env -u QT_QPA_PLATFORM "${assignments[@]}" "$prog" >"$sandbox/out.log" 2>"$sandbox/err.log"
    rc=$?
    [ $rc -ne 124 ] || fail "$name: the program did not end within 60 s"
    [ $rc -eq 1 ] || fail "$name: ended with code $rc instead of 1"
    grep -qF "Sumwright: Das Programm braucht eine Desktop-Sitzung mit grafischer Anzeige und wurde nicht gestartet: ${why//FREE/$free}." \
        "$sandbox/err.log" || fail "$name: stderr does not say why: $(cat "$sandbox/err.log")"
    grep -qi "could not connect\|abort\|qt\.qpa" "$sandbox/err.log" && fail "$name: the toolkit's words reached the user: $(cat "$sandbox/err.log")"
    [ -e "$data/settings.dat" ] && fail "$name: a start without a display wrote its settings"
    echo "ok: $name"
done <<'ROWS'
no display at all|DISPLAY=|es ist keine Anzeige angegeben (DISPLAY ist leer)
a display nobody serves|DISPLAY=:FREE|die Anzeige ":FREE" ist nicht erreichbar
the X platform asked for, no display|QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-0|es ist keine Anzeige angegeben (DISPLAY ist leer)
no display, few open files|DISPLAY=|es ist keine Anzeige angegeben (DISPLAY ist leer)|--nofile=20
ROWS

# The offscreen platform needs no display: the program starts.
QT_QPA_PLATFORM=offscreen "$prog" >"$sandbox/offscreen.log" 2>&1 &
pids+=($!)
wait_for "[ -s '$data/settings.dat' ]" 90 || fail "the offscreen start did not write its settings within 90 s"
echo "PASS"
