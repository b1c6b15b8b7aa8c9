#!/bin/bash
# engine_bench's exit codes, one row per kind of result: 0 everything matched,
# 1 a file changed, is missing, is new or could not be read (each named), 2 the
# run could not run (the reason on stderr). No row may hang: the question the
# window would ask for another target folder is answered No on the command
# line.
#
# Rows that need an entry nobody can read use a link to a file under /proc
# that cannot be read even by root. Rows that need a folder the user cannot
# list or write run engine_bench as the user "nobody" when the script runs as
# root. Rows on a full disk need a small file system of their own: without the
# right to mount they are skipped (and said so).
# Usage: bench_exit.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
source "$(dirname "$0")/lib/bench.bash"

# A run that does not end in time counts as a hang (124).
run_bench() { run_bench_within_limit "$@"; }

# expect <name> <code> <stderr pattern or ""> <command...>
expect() {
    local name=$1 code=$2 pattern=$3
    shift 3
    run_bench "$@"
    [ $rc -ne 124 ] || fail "$name: engine_bench did not end within 60 s"
    [ $rc -eq "$code" ] || fail "$name: ended with code $rc instead of $code"
    if [ -n "$pattern" ]; then
        grep -q -- "$pattern" "$sandbox/err.log" || fail "$name: stderr does not say \"$pattern\""
    fi
    echo "ok: $name ($code)"
}

digest() { md5sum "$1" | cut -c1-32; }

# A folder the "nobody" user (or the user running the script) can read.
shared="$sandbox/shared"
mkdir -p "$shared/tmp"
chmod 755 "$sandbox" "$shared"
chmod 1777 "$shared/tmp"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env TMPDIR="$shared/tmp")
fi

data="$sandbox/data"
mkdir -p "$data/sub"
echo alpha >"$data/a.txt"
echo beta >"$data/sub/b.txt"
check="$data/checksum.md5"

# ---- create ----
expect "create, everything readable" 0 "" "$bench" create "$data"
cp "$check" "$sandbox/clean.md5"

proc="$sandbox/proc"
mkdir -p "$proc"
echo gamma >"$proc/c.txt"
ln -s /proc/self/mem "$proc/mem"
expect "create, one entry unreadable even for root" 1 "unreadable: $proc/mem" "$bench" create "$proc"
grep -q "c.txt" "$proc/checksum.md5" || fail "the readable file is missing from the check file"
grep -q "mem" "$proc/checksum.md5" && fail "the unreadable entry went into the check file"

# An entry left out is named with why, as the pages name it.
special="$sandbox/special"
mkdir -p "$special"
echo delta >"$special/d.txt"
mkfifo "$special/fifo"
expect "create, a FIFO is named with why" 1 "unreadable: $special/fifo (FIFO)" "$bench" create "$special"
printf '%s\t/dev/zero\r\n' "$(digest "$special/d.txt")" >>"$special/checksum.md5"
expect "verify, a device is named with why" 1 "unreadable	/dev/zero (Gerät)" "$bench" verify "$special/checksum.md5"
# The file given to verify is never waited on: a FIFO is refused unopened.
expect "verify, the file given is a FIFO" 2 "not a regular file: $special/fifo (FIFO)" "$bench" verify "$special/fifo"

echo plain >"$sandbox/file.txt"
expect "create, the target is a file" 2 "not a folder" "$bench" create "$sandbox/file.txt"
expect "create, the target is missing" 2 "not a folder" "$bench" create "$sandbox/nowhere"

locked="$shared/locked"
mkdir -p "$locked"
echo delta >"$locked/d.txt"
chmod 000 "$locked"
expect "create, the folder cannot be read" 2 "the folder cannot be read: $locked: Permission denied" \
    "${as_user[@]}" "$bench" create "$locked"

readonly_dir="$shared/read-only"
mkdir -p "$readonly_dir"
echo epsilon >"$readonly_dir/e.txt"
chmod 555 "$readonly_dir"
expect "create, the folder is read-only" 2 "the folder cannot take the check file: $readonly_dir/" \
    "${as_user[@]}" "$bench" create "$readonly_dir"
grep -q "Permission denied" "$sandbox/err.log" || fail "the read-only folder's reason is not given"
[ -e "$readonly_dir/checksum.md5" ] && fail "a check file appeared in the read-only folder"

# ---- an output folder that another user replaced by a link ----
# In a folder every user may write (sticky, like /tmp) another user put a
# link to a victim's folder where the output folder was: the run refuses it
# in words and writes nothing. Giving the link to another user needs root.
planted="$shared/planted"
victim="$shared/victim"
mkdir -p "$planted" "$victim"
chmod 1777 "$planted"
chmod 777 "$victim"
ln -s "$victim" "$planted/out"
if [ "$(id -u)" -eq 0 ]; then
    chown -h nobody:nogroup "$planted/out"
    expect "create --output through another user's folder link" 2 "$planted/out.*symbolische Verknüpfung eines anderen Benutzers" \
        "$bench" create --output "$planted/out/list.md5" "$data"
    [ -e "$victim/list.md5" ] && fail "the check file was written into the victim's folder"
    chown -h daemon:daemon "$planted/out"
    expect "create --output through another user's folder link, as an ordinary user" 2 \
        "$planted/out.*symbolische Verknüpfung eines anderen Benutzers" \
        "${as_user[@]}" "$bench" create --output "$planted/out/list.md5" "$data"
    [ -e "$victim/list.md5" ] && fail "the check file was written into the victim's folder by an ordinary user"
    # The user's own link is followed.
    chown -h nobody:nogroup "$planted/out"
    expect "create --output through the user's own folder link" 0 "" \
        "${as_user[@]}" "$bench" create --output "$planted/out/list.md5" "$data"
    grep -q "a.txt" "$victim/list.md5" || fail "the check file did not reach the folder of the user's own link"
else
    echo "skipped: giving a link to another user needs root"
fi

# ---- verify ----
cp "$sandbox/clean.md5" "$check"
expect "verify, nothing changed" 0 "" "$bench" verify "$check"

# The only finding: a listed entry that cannot be read.
printf '%s\tmem\r\n' "$(digest "$proc/c.txt")" >>"$proc/checksum.md5"
expect "verify, the only finding is an unreadable entry" 1 "unreadable	$proc/mem" "$bench" verify "$proc/checksum.md5"
grep -q "errors 1" "$sandbox/out.log" || fail "the unreadable entry is not counted: $(cat "$sandbox/out.log")"

echo changed >"$data/a.txt"
expect "verify, a file changed" 1 "" "$bench" verify "$check"
grep -q "^changed	$data/a.txt" "$sandbox/out.log" || fail "the changed file is not named"
echo alpha >"$data/a.txt"

mv "$data/sub/b.txt" "$sandbox/b.txt"
expect "verify, a file is missing" 1 "" "$bench" verify "$check"
grep -q "^deleted	$data/sub/b.txt" "$sandbox/out.log" || fail "the missing file is not named"
mv "$sandbox/b.txt" "$data/sub/b.txt"

# A link to a folder is not followed: named, and counted in the summary.
ln -s "$data/sub" "$data/sublink"
expect "verify, a folder link not followed" 1 "unreadable	$data/sublink" "$bench" verify "$check"
grep -q "errors 1 " "$sandbox/out.log" || fail "the summary does not count the link it names: $(cat "$sandbox/out.log")"
rm "$data/sublink"

echo zeta >"$data/new.txt"
expect "verify, a new file" 1 "" "$bench" verify "$check"
grep -q "^new	$data/new.txt" "$sandbox/out.log" || fail "the new file is not named"
rm "$data/new.txt"

expect "verify, not a check file" 2 "neither a check file nor a task file" "$bench" verify "$sandbox/file.txt"
expect "verify, the file is missing" 2 "not a file" "$bench" verify "$sandbox/nowhere.md5"
ln -s /proc/self/mem "$sandbox/unreadable.md5"
expect "verify, the check file cannot be read" 2 "cannot read the file: $sandbox/unreadable.md5: Input/output error" \
    "$bench" verify "$sandbox/unreadable.md5"
cp "$sandbox/clean.md5" "$shared/locked.md5"
chmod 000 "$shared/locked.md5"
if [ ${#as_user[@]} -gt 0 ] || [ "$(id -u)" -ne 0 ]; then
    expect "verify, no right to read the check file" 2 "cannot read the file: $shared/locked.md5: Permission denied" \
        "${as_user[@]}" "$bench" verify "$shared/locked.md5"
fi

# A full path to an unchanged file among relative entries is read where it
# points (here outside the folder): nothing is deleted.
echo theta >"$sandbox/outside.txt"
awk -v entry="$(digest "$sandbox/outside.txt")	$sandbox/outside.txt"$'\r' \
    '!done && /\t/ { print entry; done = 1 } { print }' "$sandbox/clean.md5" >"$check"
expect "verify, a full path among relative entries" 0 "" "$bench" verify "$check"
grep -q "^deleted" "$sandbox/out.log" && fail "the full path was taken for a deleted file: $(cat "$sandbox/out.log")"
grep -q "files 3 " "$sandbox/out.log" || fail "not every entry was examined: $(cat "$sandbox/out.log")"
cp "$sandbox/clean.md5" "$check"

# A task file as the program writes it: header, block, entries.
task_file() { # <file> <location> <entry lines...>
    local file=$1 location=$2
    shift 2
    {
        printf '; MD5 checksums\r\n; 14.12.26 09:05:07\r\n\r\n'
        printf 'files="%s"         \r\ncreated="14.12.26 09:05:07 [20261214090507]"\r\n' "$#"
        printf 'changed="14.12.26 09:05:07 [20261214090507]"\r\nname="Backup"\r\ndescription=""\r\nupdate="no"\r\n'
        printf 'start_time=(type="daily", time="09:05 [090500]", repeat="yes")\r\n'
        printf 'save_events=(new_files="yes", changed_files="yes", deleted_files="yes")\r\n'
        printf 'messages=(new_files="no", changed_files="no", deleted_files="no")\r\n'
        printf 'location=(name="%s", type="folder", files="*", subfolders="yes", hidden="yes")\r\n\r\n' "$location"
        for entry in "$@"; do printf '%s\r\n' "$entry"; done
    } >"$file"
}
tasks="$sandbox/tasks"
watched="$sandbox/watched"
mkdir -p "$tasks" "$watched"
echo iota >"$watched/i.txt"
task_file "$tasks/backup.md5" "$watched/" "$(digest "$watched/i.txt")	$watched/i.txt"
expect "verify, a task file" 0 "" "$bench" verify "$tasks/backup.md5"
task_file "$tasks/gone.md5" "$sandbox/renamed/" "$(digest "$data/a.txt")	$sandbox/renamed/a.txt"
expect "verify, a task's location is gone" 1 "location not found	$sandbox/renamed/" "$bench" verify "$tasks/gone.md5"
head -c "$(grep -abo 'location=(' "$tasks/backup.md5" | cut -d: -f1)" "$tasks/backup.md5" >"$tasks/cut.md5"
cp "$tasks/cut.md5" "$tasks/cut.before"
expect "verify, a task file cut short" 2 "a damaged task file: $tasks/cut.md5: Die Datei endet mitten im Auftragsblock." \
    "$bench" verify "$tasks/cut.md5"
cmp -s "$tasks/cut.md5" "$tasks/cut.before" || fail "the damaged task file was changed"
grep -v '^location=' "$tasks/backup.md5" >"$tasks/nowhere.md5"
expect "verify, a task file without a location" 2 "a damaged task file: $tasks/nowhere.md5: Der Auftrag nennt keinen Ort." \
    "$bench" verify "$tasks/nowhere.md5"

# A task file that lost entries or a byte of its block: refused as damaged
# with what is wrong, and left as it is.
echo kappa >"$watched/j.txt"
task_file "$tasks/two.md5" "$watched/" "$(digest "$watched/i.txt")	$watched/i.txt" \
    "$(digest "$watched/j.txt")	$watched/j.txt"
expect "verify, a task file of two entries" 0 "" "$bench" verify "$tasks/two.md5"
head -n -1 "$tasks/two.md5" >"$tasks/short.md5"
head -c -5 "$tasks/two.md5" >"$tasks/midpath.md5"
sed 's/subfolders="yes"/subfolders="xes"/' "$tasks/two.md5" >"$tasks/xes.md5"
for damaged in short midpath xes; do cp "$tasks/$damaged.md5" "$tasks/$damaged.before"; done
expect "verify, a task file cut at a line end among its entries" 2 \
    "a damaged task file: $tasks/short.md5: Der Auftragsblock nennt 2 Einträge, die Datei enthält 1." \
    "$bench" verify "$tasks/short.md5"
expect "verify, a task file cut inside a path" 2 \
    "a damaged task file: $tasks/midpath.md5: Die letzte Zeile der Datei hat kein Zeilenende" \
    "$bench" verify "$tasks/midpath.md5"
expect "verify, a task file with a value no task is written with" 2 \
    "a damaged task file: $tasks/xes.md5: Im Auftragsblock hat \"location: subfolders\" den ungültigen Wert \"xes\"." \
    "$bench" verify "$tasks/xes.md5"
for damaged in short midpath xes; do
    cmp -s "$tasks/$damaged.md5" "$tasks/$damaged.before" || fail "the damaged task file $damaged.md5 was changed"
done

# ---- a full disk: the work folder, and the target folder ----
full="$sandbox/full"
mkdir -p "$full"
if mount -t tmpfs -o size=16k tmpfs "$full" 2>/dev/null; then
    trap 'umount -l "$full"; cleanup' EXIT
    mkdir -p "$full/target"
    echo eta >"$full/target/h.txt"
    dd if=/dev/zero of="$full/fill" bs=4k >/dev/null 2>&1
    expect "verify, the work folder is full" 2 "the run failed: " env TMPDIR="$full" "$bench" verify "$check"
    expect "create, the work folder is full" 2 "the run failed: " env TMPDIR="$full" "$bench" create "$data"
    expect "create, the target folder is full" 2 "the folder cannot take the check file: $full/target/: No space left" \
        "$bench" create "$full/target"
else
    echo "skipped: the full-disk rows need the right to mount"
fi
echo "PASS"
