#!/bin/bash
# Runs the real program under libfaketime with a fast clock, Europe/Berlin
# time, and counts its scheduled runs from the report files each run writes
# ("Tasks/Log/yyyy-MM-dd_hh-mm-ss_<task>_<n>.txt", named by the run's start;
# each run finds a new file, so each keeps its report).
# The tasks and the settings are written as the program writes them (the
# task wizard's check file with its task block, the list "tasks.dat", the
# settings with the processor-load gate off) before the program starts: it
# reads its list once.
#
# Usage: scheduled_runs.sh <path of sumwright> [scenario ...]
# Scenarios (all when none is named):
#   every5      12 tasks every 5 minutes for 3 hours (x60): every slot of
#               every task runs once
#   sameminute  200 daily tasks at 10:00 (x20): all run once, back to back
#   pause       SIGSTOP for 20 minutes over a 12:00 start (x60): the task
#               with "Auftrag nachholen" runs once, the one without does not
#   forward     the clock set forward by an hour over an 11:30 start (x1,
#               the elapsed clocks not faked): both run once
#   springgap   the night of 2026-03-29 with 02:30 tasks (x60): each runs once
#   week        a week from Monday 2026-12-28 09:50 over the year's end (x300)
#               with daily, weekly, one-time and hourly tasks, with and
#               without catch-up: every start runs once, none before its time
#               (about 35 minutes; not run unless named)
# About 9 minutes in all; ends with 1 when a count is wrong. Uses $DISPLAY
# when it is set (a desktop with a tray, such as Xvfb with icewm), else the
# offscreen platform. SW_KEEP=1 keeps each scenario's sandbox for a look.
# Needs libfaketime (Debian: libfaketime); FAKETIME_LIB names another copy.
set -u

here=$(cd "$(dirname "$0")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <path of sumwright> [scenario ...]" >&2; exit 2; }
program=$1
shift
scenarios=("$@")
[ ${#scenarios[@]} -gt 0 ] || scenarios=(every5 sameminute pause forward springgap)

fakelib=${FAKETIME_LIB:-}
if [ -z "$fakelib" ]; then
    for candidate in /usr/lib/*/faketime/libfaketimeMT.so.1 /usr/lib/faketime/libfaketimeMT.so.1; do
        [ -f "$candidate" ] && { fakelib=$candidate; break; }
    done
fi
[ -f "$fakelib" ] || { echo "libfaketime not found (set FAKETIME_LIB)" >&2; exit 2; }

# Each scenario runs in a shell of its own with a fresh sandbox.
if [ "${SW_SCENARIO:-}" = "" ]; then
    status=0
    for scenario in "${scenarios[@]}"; do
        echo "== $scenario"
        SW_SCENARIO=$scenario bash "$0" "$program" || status=1
    done
    exit $status
fi

display=${DISPLAY:-}
source "$here/../tests/scripts/lib/sandbox.bash" "$program"
if [ -n "$display" ]; then
    export DISPLAY=$display
    unset QT_QPA_PLATFORM
fi
if [ -n "${SW_KEEP:-}" ]; then
    trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; echo "  sandbox kept: $sandbox"' EXIT
fi
export TZ=Europe/Berlin
tasks="$data/Tasks"
logs="$tasks/Log"
mkdir -p "$logs" "$sandbox/watch"
echo "watched" >"$sandbox/watch/file.txt"
watchSum=$(md5sum "$sandbox/watch/file.txt" | cut -d' ' -f1)
# A scheduled run keeps its report only when it finds something: every run
# finds this file new (the tasks' check files list only file.txt).
echo "new" >"$sandbox/watch/new.txt"
list="$data/tasks.dat"
: >"$list"
problems=0

# The settings as the program writes them after the processor-load option
# was switched off on its settings page (the rest at the defaults).
printf 'SWST\x00\x01\x00\x00\x00\x01\x00\x00\x00\x0c\x00c\x00h\x00k\x00C\x00P\x00U\x00\x00\x00\x02\x00\x00\x00\x00\x00' \
    >"$data/settings.dat"

# A task as the task wizard writes it: the check file with its task block,
# and its line in the list (the last run is the moment it was made, as the
# wizard has it for an interval, unless LAST-RUN is given; "" for none).
# add_task NAME CREATED(yyyymmddhhmmss) SCHEDULE-TEXT START-TIME-GROUP [LAST-RUN]
add_task() {
    local name=$1 key=$2 text=$3 group=$4 lastRun=${5-$2}
    local shown="${key:6:2}.${key:4:2}.${key:2:2} ${key:8:2}:${key:10:2}:${key:12:2}"
    local file="$tasks/${key:0:4}-${key:4:2}-${key:6:2}_${key:8:2}-${key:10:2}-${key:12:2}_$name.md5"
    {
        printf '; MD5 Pr\xc3\xbcfsummen erstellt von Sumwright\r\n'
        printf '; Bitte laden Sie die aktuelle Version unter https://www.sumwright.example/download herunter.\r\n'
        printf '; %s\r\n\r\n' "$shown"
        printf 'files="1"         \r\n'
        printf 'created="%s [%s]"\r\nchanged="%s [%s]"\r\n' "$shown" "$key" "$shown" "$key"
        printf 'name="%s"\r\ndescription="Beschreibung des Auftrags"\r\nupdate="no"\r\n' "$name"
        printf 'start_time=(%s)\r\n' "$group"
        printf 'save_events=(new_files="yes", changed_files="yes", deleted_files="yes")\r\n'
        printf 'messages=(new_files="no", changed_files="no", deleted_files="no")\r\n'
        printf 'location=(name="%s", type="folder", files="*", subfolders="no", hidden="yes")\r\n\r\n' "$sandbox/watch"
        printf '%s\t%s\r\n' "$watchSum" "$sandbox/watch/file.txt"
    } >"$file"
    printf '1\t%s\t%s\t%s\t%s\t%s\r\n' "$name" "$text" "$file" "$key" "$lastRun" >>"$list"
}

every_minutes() { echo "type=\"interval\", interval_days=\"0\", hours=\"0\", minutes=\"$1\", repeat=\"$2\""; }
daily_at() { echo "type=\"daily\", time=\"$1:$2 [$1${2}00]\", repeat=\"$3\""; }
# weekly_at HH MM REPEAT DAY... (mon, tue, ...)
weekly_at() {
    local h=$1 m=$2 repeat=$3 days="" d
    shift 3
    for d in "$@"; do days="${days:+$days, }$d=\"yes\""; done
    echo "type=\"weekly\", time=\"$h:$m [$h${m}00]\", days=($days), repeat=\"$repeat\""
}
# once_at YYYYMMDD HH MM REPEAT
once_at() {
    local d=$1
    echo "type=\"once\", date=\"${d:6:2}.${d:4:2}.${d:2:2} [$d]\", time=\"$2:$3 [$2${3}00]\", repeat=\"$4\""
}

# Starts the program with the fake clock standing at $1 (local time) and
# running $2 times as fast.
start_program() {
    local at=$1 rate=$2
    LD_PRELOAD="$fakelib" FAKETIME="@$at x$rate" "$prog" >"$sandbox/program.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    started=$EPOCHREALTIME
}

# Seconds of real time since the start, as a decimal.
real_since_start() { echo "$EPOCHREALTIME - $started" | bc; }

stop_program() {
    kill -TERM "$pid" 2>/dev/null
    wait_for "! kill -0 $pid 2>/dev/null" 30 || fail "the program did not end on SIGTERM"
    read_runs
}

# The runs: one line per report file, "<epoch of start> <task>", by start;
# read once the program has ended.
runs() { cat "$sandbox/runs.txt"; }
read_runs() {
    local f base stamp name
    for f in "$logs"/*.txt; do
        [ -f "$f" ] || continue
        base=$(basename "$f" .txt)
        stamp=${base:0:19}
        name=${base:20}
        name=${name%_*}
        printf '%s %s\n' "$(date -d "${stamp:0:10} ${stamp:11:2}:${stamp:14:2}:${stamp:17:2}" +%s)" "$name"
    done | sort -n >"$sandbox/runs.txt"
}

# The runs of one task as local times.
times_of() { runs | awk -v t="$1" '$2 == t { print $1 }' | while read -r s; do date -d "@$s" '+%H:%M:%S'; done | xargs; }

expect() {
    local what=$1 got=$2 want=$3
    if [ "$got" = "$want" ]; then
        echo "  ok   $what: $got"
    else
        echo "  FAIL $what: $got, expected $want"
        problems=$((problems + 1))
    fi
}

epoch() { date -d "$1" +%s; }

case $SW_SCENARIO in
every5)
    # Slots from 07:55 on. The program starts at 07:57: at 60 times the
    # speed its start-up takes a minute or two of the fake clock, and a slot
    # that passed before its first tick is not made up (no catch-up).
    for i in $(seq -w 1 12); do
        add_task "every5-$i" 20260328075500 "Alle 5 Minuten" "$(every_minutes 5 no)"
    done
    rate=60
    start_program "2026-03-28 07:57:00" $rate
    sleep 183
    fakeEnd=$(($(epoch "2026-03-28 07:57:00") + $(printf '%.0f' "$(echo "$(real_since_start) * $rate" | bc)")))
    stop_program
    first=$(epoch "2026-03-28 08:00:00")
    # Every slot that began at least 3 minutes before the end must have run.
    slots=$(((fakeEnd - 180 - first) / 300 + 1))
    echo "  simulated 08:00 to $(date -d "@$fakeEnd" +%H:%M), $slots slots each"
    for i in $(seq -w 1 12); do
        report=$(runs | awk -v t="every5-$i" -v first=$first -v slots=$slots '
            $2 == t { slot = int(($1 - first) / 300); n[slot]++; total++ }
            END {
                missing = 0; double = 0; which = ""
                for (s = 0; s < slots; s++) if (!n[s]) { missing++; which = which " " s }
                for (s in n) if (n[s] > 1) { double++; which = which " " s "x" n[s] }
                printf "%d runs, %d slots missed, %d slots run twice", total, missing, double
                if (which != "") printf " (slots%s)", which
            }')
        # Slot numbers count from 08:00 (0) in 5 minutes.
        expect "every5-$i, ${report%%,*}" "${report#* runs, }" "0 slots missed, 0 slots run twice"
    done
    ;;
sameminute)
    count=200
    for i in $(seq -w 1 $count); do
        add_task "at10-$i" 20260327090000 "Täglich um 10:00" "$(daily_at 10 00 no)"
    done
    # Slower: reading 200 task files at the first tick must not take the
    # start's minute.
    rate=20
    start_program "2026-03-28 09:59:20" $rate
    wait_for "[ \$(ls '$logs' | wc -l) -ge $count ]" 240
    sleep 3
    stop_program
    expect "tasks that ran" "$(runs | awk '{ print $2 }' | sort -u | wc -l)" $count
    expect "runs" "$(runs | wc -l)" $count
    first=$(runs | head -1 | cut -d' ' -f1)
    last=$(runs | tail -1 | cut -d' ' -f1)
    gap=$(runs | awk 'NR > 1 && $1 - prev > max { max = $1 - prev } { prev = $1 } END { print max + 0 }')
    echo "  first start $(date -d "@$first" +%H:%M:%S), last $(date -d "@$last" +%H:%M:%S), longest gap ${gap} s (simulated)"
    expect "a gap of a minute or more between two starts" "$([ "$gap" -lt 60 ] && echo no || echo yes)" no
    ;;
pause)
    add_task "catchup" 20260327090000 "Täglich um 12:00" "$(daily_at 12 00 yes)"
    add_task "nocatchup" 20260327090000 "Täglich um 12:00" "$(daily_at 12 00 no)"
    add_task "after" 20260327090000 "Täglich um 12:30" "$(daily_at 12 30 no)"
    rate=60
    # 11:50; stopped from about 11:55 to about 12:15; ends at about 12:40.
    start_program "2026-03-28 11:50:00" $rate
    sleep 5
    kill -STOP "$pid"
    sleep 20
    kill -CONT "$pid"
    sleep 25
    stop_program
    expect "runs of catchup (12:00 with catch-up)" "$(runs | awk '$2 == "catchup"' | wc -l)" 1
    expect "runs of nocatchup (12:00 without)" "$(runs | awk '$2 == "nocatchup"' | wc -l)" 0
    expect "runs of after (12:30, after the pause)" "$(runs | awk '$2 == "after"' | wc -l)" 1
    echo "  catchup ran at $(times_of catchup), after at $(times_of after)"
    ;;
forward)
    # The wall clock runs at real speed from 10:59:00; CLOCK_MONOTONIC and
    # CLOCK_BOOTTIME are not faked, so that setting it forward (a new offset
    # in the file libfaketime reads on every call) moves the wall clock alone.
    add_task "catchup" 20260327090000 "Täglich um 11:30" "$(daily_at 11 30 yes)"
    add_task "nocatchup" 20260327090000 "Täglich um 11:30" "$(daily_at 11 30 no)"
    add_task "later" 20260327090000 "Täglich um 13:00" "$(daily_at 13 00 no)"
    offsetFile="$sandbox/faketime.rc"
    offset=$(($(epoch "2026-03-28 10:59:00") - $(date +%s)))
    printf '%+d\n' $offset >"$offsetFile"
    env FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_TIMESTAMP_FILE="$offsetFile" FAKETIME_NO_CACHE=1 \
        LD_PRELOAD="$fakelib" "$prog" >"$sandbox/program.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # One tick at about 11:00, then the clock goes on by an hour.
    sleep 75
    printf '%+d\n' $((offset + 3600)) >"$offsetFile"
    sleep 110
    stop_program
    expect "runs of catchup (11:30 with catch-up)" "$(runs | awk '$2 == "catchup"' | wc -l)" 1
    expect "runs of nocatchup (11:30 without)" "$(runs | awk '$2 == "nocatchup"' | wc -l)" 1
    expect "runs of later (13:00, not come)" "$(runs | awk '$2 == "later"' | wc -l)" 0
    echo "  catchup ran at $(times_of catchup), nocatchup at $(times_of nocatchup)"
    ;;
springgap)
    add_task "catchup" 20260327090000 "Täglich um 02:30" "$(daily_at 02 30 yes)"
    add_task "nocatchup" 20260327090000 "Täglich um 02:30" "$(daily_at 02 30 no)"
    add_task "after" 20260327090000 "Täglich um 03:15" "$(daily_at 03 15 no)"
    rate=60
    # 01:50 CET to about 03:30 CEST: 40 minutes that really pass.
    start_program "2026-03-29 01:50:00" $rate
    sleep 42
    stop_program
    expect "runs of catchup (02:30 with catch-up)" "$(runs | awk '$2 == "catchup"' | wc -l)" 1
    expect "runs of nocatchup (02:30 without)" "$(runs | awk '$2 == "nocatchup"' | wc -l)" 1
    expect "runs of after (03:15)" "$(runs | awk '$2 == "after"' | wc -l)" 1
    echo "  catchup ran at $(times_of catchup), nocatchup at $(times_of nocatchup), after at $(times_of after)"
    ;;
week)
    created=20261220090000
    add_task "daily" $created "Täglich um 10:00" "$(daily_at 10 00 no)"
    add_task "dailyc" $created "Täglich um 10:00" "$(daily_at 10 00 yes)"
    add_task "midnight" $created "Täglich um 00:00" "$(daily_at 00 00 no)"
    add_task "midnightc" $created "Täglich um 00:00" "$(daily_at 00 00 yes)"
    add_task "late" $created "Täglich um 23:59" "$(daily_at 23 59 no)"
    add_task "monwedfri" $created "Wöchentlich" "$(weekly_at 10 00 no mon wed fri)"
    add_task "tuethusatc" $created "Wöchentlich" "$(weekly_at 10 00 yes tue thu sat)"
    add_task "thulate" $created "Wöchentlich" "$(weekly_at 23 59 no thu)"
    add_task "once" $created "Einmal" "$(once_at 20261230 10 00 no)" ""
    add_task "newyearc" $created "Einmal" "$(once_at 20270101 00 00 yes)" ""
    add_task "hourly" $created "Stündlich" "$(every_minutes 60 no)"
    rate=300
    begin="2026-12-28 09:50:00"
    start_program "$begin" $rate
    # Until about Monday 2027-01-04 10:15 of the fake clock.
    sleep $(((7 * 1440 + 25) * 60 / rate))
    fakeEnd=$(($(epoch "$begin") + $(printf '%.0f' "$(echo "$(real_since_start) * $rate" | bc)")))
    stop_program
    echo "  simulated $(date -d "@$(epoch "$begin")" '+%a %F %H:%M') to $(date -d "@$fakeEnd" '+%a %F %H:%M'), $(runs | wc -l) runs"
    # The starts each task has in the stretch: "<epoch> <task>", one a line.
    {
        for n in $(seq 0 8); do
            day=$(date -d "2026-12-28 +$n days" +%F)
            dow=$(date -d "$day" +%a)
            printf '%s daily\n%s dailyc\n' "$(epoch "$day 10:00")" "$(epoch "$day 10:00")"
            printf '%s midnight\n%s midnightc\n' "$(epoch "$day 00:00")" "$(epoch "$day 00:00")"
            printf '%s late\n' "$(epoch "$day 23:59")"
            case $dow in Mon | Wed | Fri) printf '%s monwedfri\n' "$(epoch "$day 10:00")" ;; esac
            case $dow in Tue | Thu | Sat) printf '%s tuethusatc\n' "$(epoch "$day 10:00")" ;; esac
            case $dow in Thu) printf '%s thulate\n' "$(epoch "$day 23:59")" ;; esac
            for h in $(seq 0 23); do printf '%s hourly\n' "$(epoch "$day $h:00")"; done
        done
        printf '%s once\n%s newyearc\n' "$(epoch "2026-12-30 10:00")" "$(epoch "2027-01-01 00:00")"
        # Monday's midnight, made up at the first tick.
        printf '%s midnightc\n' "$(epoch "$begin")"
    } | awk -v from="$(epoch "$begin")" -v to=$((fakeEnd - 600)) '$1 >= from && $1 <= to' | sort -n >"$sandbox/due.txt"
    # Each start runs once, in the ten minutes from its minute on; a run in
    # no start's ten minutes, and one before its start, is named.
    report=$(awk '
        NR == FNR { due[NR] = $1; task[NR] = $2; n = NR; next }
        {
            matched = 0
            for (i = 1; i <= n; i++)
                if (task[i] == $2 && $1 >= due[i] && $1 < due[i] + 600) { count[i]++; matched = 1; break }
            if (!matched) { stray++; strays = strays " " $2 "@" $1 }
            for (i = 1; i <= n; i++)
                if (task[i] == $2 && $1 < due[i] && $1 >= due[i] - 600) { early++; earlies = earlies " " $2 "@" $1 }
        }
        END {
            for (i = 1; i <= n; i++) {
                if (count[i] == 0) { missed++; misses = misses " " task[i] "@" due[i] }
                if (count[i] > 1) { twice++ }
            }
            printf "%d starts, %d missed, %d run twice, %d runs before their start, %d runs at no start", n, missed, twice, early, stray
            if (misses strays earlies != "") printf " (%s%s%s)", misses, strays, earlies
        }' "$sandbox/due.txt" "$sandbox/runs.txt")
    expect "week, ${report%%,*}" "${report#* starts, }" "0 missed, 0 run twice, 0 runs before their start, 0 runs at no start"
    echo "  latest start after its minute: $(awk '
        NR == FNR { due[NR] = $1; task[NR] = $2; n = NR; next }
        { for (i = 1; i <= n; i++) if (task[i] == $2 && $1 >= due[i] && $1 < due[i] + 600 && $1 - due[i] > max) max = $1 - due[i] }
        END { print max + 0 }' "$sandbox/due.txt" "$sandbox/runs.txt") s (simulated)"
    for t in daily late midnightc newyearc thulate; do echo "  $t ran at: $(runs | awk -v t=$t '$2 == t { print $1 }' | while read -r e; do date -d "@$e" '+%m-%d %H:%M:%S'; done | xargs)"; done
    ;;
*)
    echo "unknown scenario: $SW_SCENARIO" >&2
    exit 2
    ;;
esac

[ $problems -eq 0 ] || { echo "  program log:"; sed 's/^/    /' "$sandbox/program.log" | tail -20; exit 1; }
exit 0
