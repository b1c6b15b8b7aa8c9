#!/bin/bash
# engine_bench says when a run could not run: its work folder (on a full
# disk) cannot take the work files. It must end with code 2 and give the
# reason, not report a clean run. The full disk is a small file system of its
# own: without the right to mount the case is skipped.
# Usage: bench_exit.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
bench="$(dirname "$prog")/engine_bench"
[ -x "$bench" ] || fail "engine_bench is not built beside the program"

mkdir -p "$sandbox/data/sub"
echo alpha >"$sandbox/data/a.txt"
echo beta >"$sandbox/data/sub/b.txt"
"$bench" create "$sandbox/data" >"$sandbox/create.log" 2>&1 || fail "a plain create failed"
check="$sandbox/data/checksum.md5"
"$bench" verify "$check" >"$sandbox/verify.log" 2>&1 || fail "a plain verify found something"

# Runs both commands with TMPDIR set to $1; both must end with code 2 and a reason.
expect_failure() {
    local tmp=$1 what=$2
    for command in verify create; do
        local target="$check"
        [ "$command" = create ] && target="$sandbox/data"
        TMPDIR="$tmp" "$bench" "$command" "$target" >"$sandbox/out.log" 2>"$sandbox/err.log"
        local rc=$?
        [ $rc -eq 2 ] || fail "$command with $what ended with code $rc: $(cat "$sandbox/out.log" "$sandbox/err.log")"
        grep -q "the run failed: " "$sandbox/err.log" || fail "$command with $what gave no reason"
    done
}

# The temp folder on a full disk.
full="$sandbox/full"
mkdir -p "$full"
if mount -t tmpfs -o size=16k tmpfs "$full" 2>/dev/null; then
    trap 'umount -l "$full"; cleanup' EXIT
    dd if=/dev/zero of="$full/fill" bs=4k >/dev/null 2>&1
    expect_failure "$full" "a full disk"
else
    echo "skipped: the full-disk case needs the right to mount"
fi
echo "PASS"
