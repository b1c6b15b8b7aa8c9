#!/bin/bash
# What engine_bench prints reaches a terminal: a folder of hostile names
# (escape sequences, BEL, DEL, TAB, a C1 control in UTF-8, a lone byte 0x9B
# that is no part of any UTF-8 character, CR and LF) is created, changed and
# verified; nothing printed holds a control byte, each such byte stands as
# "\xHH", the check file keeps the names' bytes, and the names holding a line
# break are named with why. A check file whose digests are written in
# capitals verifies clean; one whose entries are written "./name" or "a//b",
# whose first entry is damaged and whose last line lost its name is verified
# as listed, nothing called new.
# Usage: bench_output.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
source "$(dirname "$0")/lib/bench.bash"

# A run that does not end in time counts as a hang.
run_bench() {
    run_bench_within_limit "$@"
    [ $rc -ne 124 ] || fail "engine_bench did not end within 60 s: $*"
}

# Fails when a file holds a control byte outside its line ends and the TAB
# after a finding's kind: C0 bytes, DEL, a C1 control written in UTF-8, or a
# byte 0x80..0x9F that is no part of a valid UTF-8 character.
no_control_bytes() { # <what> <file>
    perl -e '
        local $/;
        my $s = <STDIN>;
        $s =~ s/^(changed|deleted|new|unreadable|location not found|not followed)\t/$1 /mg;
        my @bad;
        while ($s =~ /\G(?:([\x00-\x7f])
                          |([\xc2-\xdf][\x80-\xbf]|\xe0[\xa0-\xbf][\x80-\xbf]|[\xe1-\xec\xee\xef][\x80-\xbf]{2}
                            |\xed[\x80-\x9f][\x80-\xbf]|\xf0[\x90-\xbf][\x80-\xbf]{2}|[\xf1-\xf3][\x80-\xbf]{3}
                            |\xf4[\x80-\x8f][\x80-\xbf]{2})
                          |(.))/gsx) {
            my ($ascii, $char, $other) = ($1, $2, $3);
            if (defined $ascii) { push @bad, sprintf("0x%02X", ord $ascii) if $ascii =~ /[\x00-\x09\x0b-\x1f\x7f]/ }
            elsif (defined $char) { push @bad, "C1 in UTF-8" if $char =~ /^\xc2[\x80-\x9f]/ }
            else { push @bad, sprintf("lone 0x%02X", ord $other) if $other =~ /[\x80-\x9f]/ }
        }
        if (@bad) { print join(", ", @bad), "\n"; exit 1 }' <"$2" >"$sandbox/bad.txt" ||
        fail "$1 holds control bytes: $(cat "$sandbox/bad.txt")"
}

# Fails unless the file holds the text (bytes as printf gives them).
holds() { # <what> <file> <printf format>
    local want
    want=$(printf "$3")
    grep -qaF -- "$want" "$2" || fail "$1 does not hold \"$3\""
}

hostile="$sandbox/hostile"
mkdir -p "$hostile"
names=($'title_\e]0;PWNED\a.txt' $'csi_\e[2J.txt' $'c1_\xc2\x9b31m.txt' $'lone_\x9b31m.txt' $'del_\x7f.txt'
       $'tab\tname.txt' 'plain_ü.txt')
for name in "${names[@]}"; do
    printf 'content of %s' "$name" >"$hostile/$name"
done
printf 'cr' >"$hostile/"$'cr\rname.txt'
printf 'lf' >"$hostile/"$'lf\nname.txt'
# A link to a folder, which is named as not followed.
mkdir -p "$sandbox/elsewhere"
ln -s "$sandbox/elsewhere" "$hostile/"$'link_\e[2J'
check="$hostile/checksum.md5"

# ---- create ----
run_bench "$bench" create "$hostile"
[ $rc -eq 1 ] || fail "create ended with $rc instead of 1 (the names with a line break are left out)"
no_control_bytes "create's output" "$sandbox/out.log"
no_control_bytes "create's errors" "$sandbox/err.log"
holds "create's errors" "$sandbox/err.log" "unreadable: $hostile/cr\\\\x0Dname.txt (Zeilenumbruch im Namen)"
holds "create's errors" "$sandbox/err.log" "unreadable: $hostile/lf\\\\x0Aname.txt (Zeilenumbruch im Namen)"
holds "create's output" "$sandbox/out.log" "not followed: $hostile/link_\\\\x1B[2J (Verknüpfung zu einem Verzeichnis"
# The check file keeps every other name by its bytes.
for name in "${names[@]}"; do
    grep -qaF -- "	$name"$'\r' "$check" || fail "the check file lost the bytes of \"$name\""
done
cp "$check" "$sandbox/clean.md5"

# ---- verify: every kind of finding with a hostile name ----
for name in "${names[@]}"; do
    printf 'changed' >"$hostile/$name"
done
rm "$hostile/"$'csi_\e[2J.txt'
printf 'new' >"$hostile/"$'new_\e]0;PWNED\a\x9b.txt'
run_bench "$bench" verify "$check"
[ $rc -eq 1 ] || fail "verify ended with $rc instead of 1"
no_control_bytes "verify's output" "$sandbox/out.log"
no_control_bytes "verify's errors" "$sandbox/err.log"
holds "verify's output" "$sandbox/out.log" "changed\t$hostile/title_\\\\x1B]0;PWNED\\\\x07.txt\n"
holds "verify's output" "$sandbox/out.log" "changed\t$hostile/c1_\\\\xC2\\\\x9B31m.txt\n"
holds "verify's output" "$sandbox/out.log" "changed\t$hostile/lone_\\\\x9B31m.txt\n"
holds "verify's output" "$sandbox/out.log" "changed\t$hostile/del_\\\\x7F.txt\n"
holds "verify's output" "$sandbox/out.log" "changed\t$hostile/tab\\\\x09name.txt\n"
holds "verify's output" "$sandbox/out.log" "changed\t$hostile/plain_ü.txt\n"
holds "verify's output" "$sandbox/out.log" "deleted\t$hostile/csi_\\\\x1B[2J.txt\n"
holds "verify's output" "$sandbox/out.log" "new\t$hostile/new_\\\\x1B]0;PWNED\\\\x07\\\\x9B.txt\n"
holds "verify's errors" "$sandbox/err.log" "unreadable\t$hostile/cr\\\\x0Dname.txt (Zeilenumbruch im Namen)"
holds "verify's output" "$sandbox/out.log" "not followed\t$hostile/link_\\\\x1B[2J (Verknüpfung zu einem Verzeichnis"
cmp -s "$check" "$sandbox/clean.md5" || fail "the verification changed the check file"
# The bare loop prints the names as the other subcommands do.
find "$hostile" -type f -print0 >"$sandbox/names.lst"
run_bench "$bench" bare --print "$sandbox/names.lst"
[ $rc -eq 0 ] || fail "bare ended with $rc"
no_control_bytes "bare's output" "$sandbox/out.log"
holds "bare's output" "$sandbox/out.log" "  $hostile/title_\\\\x1B]0;PWNED\\\\x07.txt\n"
holds "bare's output" "$sandbox/out.log" "  $hostile/cr\\\\x0Dname.txt\n"
echo "ok: hostile names are printed escaped"

# ---- digests written in capitals ----
plain="$sandbox/plain"
mkdir -p "$plain/sub"
echo alpha >"$plain/a.txt"
echo beta >"$plain/sub/b.txt"
run_bench "$bench" create "$plain"
[ $rc -eq 0 ] || fail "create of the plain folder ended with $rc"
sed -i -E 's/^([0-9a-f]{32})\t/\U\1\t/' "$plain/checksum.md5"
grep -qE '^[0-9A-F]{32}	a.txt' "$plain/checksum.md5" || fail "the digests were not put in capitals"
run_bench "$bench" verify "$plain/checksum.md5"
[ $rc -eq 0 ] || fail "a check file in capitals ended with $rc: $(cat "$sandbox/out.log")"
grep -q "files 2  changed 0  deleted 0  new 0  errors 0" "$sandbox/out.log" ||
    fail "a check file in capitals did not verify clean: $(cat "$sandbox/out.log")"
echo changed >"$plain/a.txt"
run_bench "$bench" verify "$plain/checksum.md5"
[ $rc -eq 1 ] || fail "a changed file under a digest in capitals ended with $rc"
grep -q "^changed	$plain/a.txt$" "$sandbox/out.log" || fail "the changed file is not named"
grep -q "changed 1  deleted 0" "$sandbox/out.log" || fail "more than the changed file was found: $(cat "$sandbox/out.log")"
echo "ok: digests in capitals"

# ---- entries as other tools write them, a damaged first entry, a cut last line ----
# "./" and "//" name the files they name: nothing is new. A first entry whose
# digest was cut by a TAB is named with its line, its file not called new.
# A last line cut inside its digest is named by its line; the file it named
# is not judged, and not new.
dotted="$sandbox/dotted"
mkdir -p "$dotted/a"
echo one >"$dotted/f1.txt"
echo two >"$dotted/a/g2"
echo four >"$dotted/f4.txt"
echo five >"$dotted/f5.txt"
{
    printf '; MD5 Pr\xc3\xbcfsummen erstellt von Sumwright\r\n; 16.12.26 12:38:03\r\n\r\n'
    printf '%s\t%s\r\n' "$(md5sum "$dotted/f4.txt" | cut -c1-5)" f4.txt
    printf '%s\t%s\r\n' "$(md5sum "$dotted/f1.txt" | cut -c1-32)" ./f1.txt
    printf '%s\t%s\r\n' "$(md5sum "$dotted/a/g2" | cut -c1-32)" .//a//g2
    printf '%s' "$(md5sum "$dotted/f5.txt" | cut -c1-20)"
} >"$dotted/checksum.md5"
echo changed >"$dotted/a/g2"
run_bench "$bench" verify "$dotted/checksum.md5"
[ $rc -eq 1 ] || fail "the dotted check file ended with $rc instead of 1"
grep -q $'^new\t' "$sandbox/out.log" && fail "a listed file was called new: $(cat "$sandbox/out.log")"
grep -q "files 2  changed 1  deleted 0  new 0  errors 3" "$sandbox/out.log" ||
    fail "the dotted check file was not verified as listed: $(cat "$sandbox/out.log" "$sandbox/err.log")"
holds "verify's output" "$sandbox/out.log" "changed\t$dotted/a/g2\n"
holds "verify's errors" "$sandbox/err.log" "unreadable\t$dotted/f4.txt (die Pr\xc3\xbcfsumme hat 5 statt 32 Zeichen (Zeile 4)"
holds "verify's errors" "$sandbox/err.log" "unreadable\t$dotted/checksum.md5 (die Datei endet in Zeile 7 vor dem Namen"
holds "verify's errors" "$sandbox/err.log" "unreadable\t$dotted/f5.txt (nicht beurteilt, weil die letzte Zeile abgeschnitten ist)"
echo "ok: entries written ./name and a//b, a damaged first entry, a last line cut before its name"
echo "PASS"
