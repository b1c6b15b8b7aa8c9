#!/bin/bash
# engine_bench's exit codes, one row per kind of result: 0 everything matched,
# 1 a file changed, is missing, is new or could not be read (each named), 2 the
# run could not run or was refused (the reason on stderr). A link that is not
# followed is left out with why, and is no error. No row may hang: the
# question the window would ask for another target folder is answered No on
# the command line. Every verification's "errors N" counts the entries it
# names as unreadable and the locations it names as not found, no more.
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
    # One count, one meaning: the errors counted are the ones named.
    local counted named
    counted=$(sed -n 's/.*  errors \([0-9]*\) .*/\1/p' "$sandbox/out.log")
    if [ -n "$counted" ]; then
        named=$(grep -c -E $'^(unreadable|location not found)\t' "$sandbox/err.log")
        [ "$counted" -eq "$named" ] || fail "$name: counts $counted errors but names $named: $(cat "$sandbox/out.log" "$sandbox/err.log")"
    fi
    echo "ok: $name ($code)"
}

# expect_out <name> <text>: the last run's standard output holds the text.
expect_out() {
    grep -qF -- "$2" "$sandbox/out.log" || fail "$1: stdout does not say \"$2\": $(cat "$sandbox/out.log")"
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
expect "create, one entry unreadable even for root" 1 \
    "unreadable: $proc/mem (virtuelles Dateisystem, sein Inhalt wird nicht gelesen)" "$bench" create "$proc"
expect_out "create, the entry left out is not counted" "files 1 "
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

# Links the walk does not follow are left out with why, as the window's list
# of them has it: no error, the check file is written.
links="$sandbox/links"
mkdir -p "$links/sub"
echo kappa >"$links/k.txt"
ln -s "$links/sub" "$links/folderlink"
ln -s "$links/nowhere" "$links/dangling"
ln -s "$links/k.txt" "$links/filelink"
expect "create, links to a folder and to nothing" 0 "" "$bench" create "$links"
expect_out "create, a link to a folder" "not followed: $links/folderlink (Verknüpfung zu einem Verzeichnis"
expect_out "create, a link to nothing" "not followed: $links/dangling (Verknüpfung ohne Ziel)"
grep -q "unreadable" "$sandbox/err.log" && fail "a link not followed was called unreadable: $(cat "$sandbox/err.log")"
grep -qa "	filelink" "$links/checksum.md5" || fail "the link to a file is missing from the check file"
expect "verify, links to a folder and to nothing" 0 "" "$bench" verify "$links/checksum.md5"
expect_out "verify, a link to a folder" "not followed	$links/folderlink (Verknüpfung zu einem Verzeichnis"
expect_out "verify, the links counted apart" "errors 0  not followed 2 "

# A folder the walk does not read is refused with the true reason.
expect "create, a virtual file system" 2 "the folder cannot be read: /proc/self: virtuelles Dateisystem" \
    "$bench" create /proc/self
# A folder without files: nothing is written, and nothing is said to be.
mkdir -p "$sandbox/empty"
expect "create, an empty folder" 0 "" "$bench" create "$sandbox/empty"
expect_out "create, an empty folder" "no check file was written"
grep -q "^check file" "$sandbox/out.log" && fail "a check file that was not written is named"

# The date line of the header is written in the program's format, as the
# window writes it (German without a language file), whatever the locale.
run_bench env LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$bench" create "$links"
sed -n 3p "$links/checksum.md5" | grep -qaE $'^; [0-3][0-9]\.[01][0-9]\.[0-9]{2} [0-2][0-9]:[0-5][0-9]:[0-5][0-9]\r$' ||
    fail "the date line is not the program's: $(sed -n 3p "$links/checksum.md5")"
echo "ok: the date line"

# A file that changes while it is read is named with the window's reason.
tear="$sandbox/tear"
mkdir -p "$tear"
truncate -s 128M "$tear/big.bin"
(while :; do printf x >>"$tear/big.bin"; sleep 0.005; done) >/dev/null 2>&1 &
writer=$!
pids+=($writer)
expect "create, a file changed while read" 1 \
    "unreadable: $tear/big.bin (während des Lesens verändert, nicht geprüft)" "$bench" create --threads 1 "$tear"
kill $writer
wait $writer 2>/dev/null
truncate -s 128M "$tear/big.bin"
printf '; header\r\n\r\n%s\tbig.bin\r\n' "$(digest "$tear/big.bin")" >"$tear/checksum.md5"
(while :; do printf x >>"$tear/big.bin"; sleep 0.005; done) >/dev/null 2>&1 &
writer=$!
pids+=($writer)
expect "verify, a file changed while read" 1 \
    "unreadable	$tear/big.bin (während des Lesens verändert, nicht geprüft)" \
    "$bench" verify --threads 1 --listed-only "$tear/checksum.md5"
kill $writer
wait $writer 2>/dev/null
grep -q "changed 0 " "$sandbox/out.log" || fail "the file changed while read was called changed: $(cat "$sandbox/out.log")"
rm -f "$tear/big.bin"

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

# ---- walk ----
# The files as the walk lists them, one a line; what it cannot read is named
# with why, as create names it.
expect "walk, everything readable" 0 "" "$bench" walk "$data"
expect_out "walk, the files listed" "$data/a.txt"
expect_out "walk, the files listed" "$data/sub/b.txt"
expect_out "walk, the check file too" "$data/checksum.md5"
expect_out "walk, the files counted" "files 3 "
walked="$shared/walked"
mkdir -p "$walked/locked"
echo omikron >"$walked/o.txt"
echo pi >"$walked/locked/p.txt"
chmod 755 "$walked"
chmod 000 "$walked/locked"
expect "walk, a subfolder cannot be read" 1 "unreadable: $walked/locked (Zugriff verweigert)" \
    "${as_user[@]}" "$bench" walk "$walked"
expect_out "walk, the readable file beside it" "$walked/o.txt"
expect "walk, a virtual file system" 2 "the folder cannot be read: /proc/self: virtuelles Dateisystem" \
    "$bench" walk /proc/self
[ -s "$sandbox/out.log" ] && fail "walk counted a virtual file system: $(cat "$sandbox/out.log")"
expect "walk, the target is a file" 2 "not a folder: $sandbox/file.txt" "$bench" walk "$sandbox/file.txt"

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
expect "verify, the only finding is an unreadable entry" 1 \
    "unreadable	$proc/mem (virtuelles Dateisystem, sein Inhalt wird nicht gelesen)" "$bench" verify "$proc/checksum.md5"
grep -q "errors 1" "$sandbox/out.log" || fail "the unreadable entry is not counted: $(cat "$sandbox/out.log")"

echo changed >"$data/a.txt"
expect "verify, a file changed" 1 "" "$bench" verify "$check"
grep -q "^changed	$data/a.txt" "$sandbox/out.log" || fail "the changed file is not named"
echo alpha >"$data/a.txt"

mv "$data/sub/b.txt" "$sandbox/b.txt"
expect "verify, a file is missing" 1 "" "$bench" verify "$check"
grep -q "^deleted	$data/sub/b.txt" "$sandbox/out.log" || fail "the missing file is not named"
mv "$sandbox/b.txt" "$data/sub/b.txt"

# A link to a folder is not followed: named with why, and no error, as in
# the window.
ln -s "$data/sub" "$data/sublink"
expect "verify, a folder link not followed" 0 "" "$bench" verify "$check"
expect_out "verify, a folder link not followed" "not followed	$data/sublink (Verknüpfung zu einem Verzeichnis"
grep -q "errors 0  not followed 1 " "$sandbox/out.log" ||
    fail "the summary does not count the link apart: $(cat "$sandbox/out.log")"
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

# ---- options, and the subcommands that measure ----
# A value that is not a number in range is refused with words, never taken.
while IFS='|' read -r name pattern args; do
    read -r -a argv <<<"$args"
    expect "$name" 2 "${pattern//DIR/$data}" "$bench" "${argv[@]/#DIR/$data}"
    [ -s "$sandbox/out.log" ] && fail "$name: the run went on: $(cat "$sandbox/out.log")"
done <<'ROWS'
--threads abc|--threads takes a number from 0 to 256, not "abc"|create --threads abc DIR
--threads -1|--threads takes a number from 0 to 256, not "-1"|create --threads -1 DIR
--threads 257|--threads takes a number from 0 to 256, not "257"|create --threads 257 DIR
--threads without its value|--threads needs a number from 0 to 256|create DIR --threads
--rounds 0|--rounds takes a number from 1 to 1000, not "0"|limit --rounds 0 DIR
--rounds 2x|--rounds takes a number from 1 to 1000, not "2x"|compare --rounds 2x DIR
an unknown option|unknown option: --fast|create --fast DIR
a second target|a second target: DIR|create DIR DIR
ROWS
expect "--threads 256 is taken" 0 "" "$bench" create --threads 256 "$data"
expect "an unknown command" 2 "unknown command: frob" "$bench" frob "$data"
expect "threads, a command that cannot start" 2 "cannot start $sandbox/nowhere: No such file or directory" \
    "$bench" threads "$sandbox/nowhere"
expect "no subcommand: the usage" 2 "exit codes: 0 all matched, 1 findings or unread files, 2 refused" "$bench"
# The README's table lists the subcommands as the usage text does, each with
# the same options.
readme="$(dirname "$0")/../../README.md"
awk -F'  ' '/^  [a-z]+ / && NF >= 3 { print $2 }' "$sandbox/err.log" | sort >"$sandbox/usage.txt"
sed -n 's/^| `engine_bench \([^`]*\)` |.*/\1/p' "$readme" | sort >"$sandbox/readme.txt"
[ -s "$sandbox/usage.txt" ] || fail "the usage text lists no subcommand"
cmp -s "$sandbox/usage.txt" "$sandbox/readme.txt" ||
    fail "the README's table and the usage text differ: $(diff "$sandbox/usage.txt" "$sandbox/readme.txt")"
echo "ok: the README's table is the usage text's"

# census speaks the tool's language, as verify does, and refuses what verify refuses.
expect "census, the file is missing" 2 "not a file: $sandbox/nowhere.md5" "$bench" census "$sandbox/nowhere.md5"
expect "census, the file is a FIFO" 2 "not a regular file: $special/fifo (FIFO)" "$bench" census "$special/fifo"
expect "census, the file cannot be read" 2 "cannot read the file: $sandbox/unreadable.md5: Input/output error" \
    "$bench" census "$sandbox/unreadable.md5"
expect "census, a check file" 0 "" "$bench" census --rounds 1 "$sandbox/clean.md5"
expect_out "census, a check file" "entries 2 "
expect "census, a file that is no check file" 2 "neither a check file nor a task file: $sandbox/file.txt" \
    "$bench" census --rounds 1 "$sandbox/file.txt"
[ -s "$sandbox/out.log" ] && fail "census counted a file that is no check file: $(cat "$sandbox/out.log")"

# A folder too small to give a rate is said to be so, never measured at 0.0
# MB/s: decided by what the folder holds (64 MiB), however busy the machine.
expect "limit, a tiny folder" 2 "the folder is too small to measure: $data: .* bytes; a rate needs" \
    "$bench" limit --rounds 1 "$data"
grep -q "MB/s" "$sandbox/out.log" && fail "limit gave a rate of a tiny folder: $(cat "$sandbox/out.log")"
sized="$sandbox/sized"
mkdir -p "$sized"
truncate -s $((64 * 1024 * 1024 - 1)) "$sized/zeros.bin"
expect "limit, a folder a byte short of 64 MiB" 2 "the folder is too small to measure: $sized: 1 file, 67108863 bytes" \
    "$bench" limit --rounds 1 "$sized"
truncate -s $((64 * 1024 * 1024)) "$sized/zeros.bin"
if command -v openssl >/dev/null; then
    expect "limit, a folder of 64 MiB" 0 "" "$bench" limit --rounds 1 "$sized"
    expect_out "limit, a folder of 64 MiB" "engine / MD5 limit"
else
    echo "skipped: limit's measured row needs openssl"
fi
rm -f "$sized/zeros.bin"

# The bare loop: no digest for a file it could not read, named with why; a
# name is printed escaped.
bare="$sandbox/bare"
mkdir -p "$bare"
echo lambda >"$bare/l.txt"
printf 'mu' >"$bare/"$'esc_\e[2J.txt'
printf '%s\0' "$bare/l.txt" "$bare/"$'esc_\e[2J.txt' >"$sandbox/bare.lst"
expect "bare, every file read" 0 "" "$bench" bare --print "$sandbox/bare.lst"
expect_out "bare, a name with an escape sequence" "$(digest "$bare/"$'esc_\e[2J.txt')  $bare/esc_\x1B[2J.txt"
grep -qa $'\e' "$sandbox/out.log" && fail "bare printed a raw escape byte"
printf '%s\0' "$bare/gone.txt" >>"$sandbox/bare.lst"
expect "bare, one file unreadable" 1 "unreadable: $bare/gone.txt (No such file or directory)" \
    "$bench" bare --print "$sandbox/bare.lst"
grep -q "^1 file could not be read$" "$sandbox/err.log" || fail "bare does not say \"1 file\": $(cat "$sandbox/err.log")"
grep -q "gone.txt" "$sandbox/out.log" && fail "bare printed a digest for a file it could not read"
printf '%s\0' "$bare/gone2.txt" >>"$sandbox/bare.lst"
expect "bare, two files unreadable" 1 "^2 files could not be read$" "$bench" bare "$sandbox/bare.lst"

# ---- a full disk: the work folder, and the target folder ----
full="$sandbox/full"
mkdir -p "$full"
if mount -t tmpfs -o size=16k tmpfs "$full" 2>/dev/null; then
    trap 'umount -l "$full"; cleanup' EXIT
    mkdir -p "$full/target"
    echo eta >"$full/target/h.txt"
    dd if=/dev/zero of="$full/fill" bs=4k >/dev/null 2>&1
    # The file and why, in the program's words: no error number, no class.
    for command in "verify $check" "create $data" "walk $data"; do
        expect "${command%% *}, the work folder is full" 2 "^the run failed: Die Datei \"$full/.*\" konnte nicht .* Auf dem Datenträger ist nicht genug Platz" \
            env TMPDIR="$full" "$bench" $command
        grep -q "cFile\|()" "$sandbox/err.log" && fail "${command%% *}: a class or function reached the user: $(cat "$sandbox/err.log")"
    done
    expect "create, the target folder is full" 2 "the folder cannot take the check file: $full/target/: No space left" \
        "$bench" create "$full/target"
else
    echo "skipped: the full-disk rows need the right to mount"
fi
# The sandbox of a script goes whole, its closed and read-only folders too,
# also for an ordinary user (as root, as the user "nobody").
script_dir=$(cd "$(dirname "$0")" && pwd)
left=$("${as_user[@]}" bash -c 'source "$1/lib/sandbox.bash" /bin/true
    mkdir -p "$sandbox/closed/inner" "$sandbox/read-only"
    touch "$sandbox/closed/inner/a" "$sandbox/read-only/b"
    chmod 000 "$sandbox/closed"
    chmod 555 "$sandbox/read-only"
    echo "$sandbox"' sandbox "$script_dir")
[ -n "$left" ] || fail "the sandbox script printed no folder"
[ -e "$left" ] && fail "a script's sandbox was left behind: $left"
echo "ok: a script's sandbox goes whole"
echo "PASS"
