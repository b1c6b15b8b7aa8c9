#!/bin/bash
# Runs engine_bench create and verify over and over under address-space
# limits (prlimit --as) and counts how each run ended: a result (exit 0),
# words (exit 2 with the reason on stderr), a wrong result (exit 1: a file
# named unreadable or changed, though the folder's files are all readable and
# stay as they are), or a fault (a signal, an abort, a "terminate called", a
# run past its bound, another exit code, a check file left cut).
#
#   little_memory_runs.sh ENGINE_BENCH FOLDER ROUNDS LIMIT_MIB...
#
# FOLDER is copied into a work folder first; create writes its check file
# there, verify reads it. The runs of a fault keep their stderr in the work
# folder (kept when a fault was met).
set -u
bench=$1
source=$2
rounds=$3
shift 3
limits=("$@")
[ -x "$bench" ] || { echo "no engine_bench at $bench" >&2; exit 2; }
[ -d "$source" ] || { echo "no folder $source" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/little_memory.XXXXXX")
cp -a "$source" "$work/tree"
"$bench" create "$work/tree" >/dev/null 2>&1 || { echo "the first create of $source failed" >&2; exit 2; }
cp "$work/tree/checksum.md5" "$work/good.md5"
faults=0
for limit in "${limits[@]}"; do
    for mode in create verify; do
        result=0 words=0 wrong=0 bad=0
        for ((i = 0; i < rounds; i++)); do
            cp "$work/good.md5" "$work/tree/checksum.md5"
            err="$work/err.$mode.$limit.$i"
            timeout -s KILL 120 prlimit --as=$((limit * 1024 * 1024)) "$bench" "$mode" "$work/tree$([ $mode = verify ] && echo /checksum.md5)" \
                >/dev/null 2>"$err"
            rc=$?
            if grep -q -E "terminate called|ABORT|Fatal glibc error|failed to register|cannot allocate memory for thread-local" "$err"; then
                rc=200
            fi
            case $rc in
                0) result=$((result + 1)); rm -f "$err" ;;
                1) wrong=$((wrong + 1)); mv "$err" "$err.wrong" ;;
                2) if [ -s "$err" ]; then words=$((words + 1)); mv "$err" "$err.words"; else bad=$((bad + 1)); fi ;;
                *) bad=$((bad + 1)); echo "exit $rc" >>"$err" ;;
            esac
            # A create that ended early leaves the old check file or a whole new one.
            if [ "$mode" = create ] && [ "$(wc -l <"$work/tree/checksum.md5" 2>/dev/null)" != "$(wc -l <"$work/good.md5")" ]; then
                echo "create under $limit MiB (exit $rc) left a check file of another length" >>"$err.cut"
                cp "$work/tree/checksum.md5" "$err.cut.md5" 2>/dev/null
                bad=$((bad + 1))
            fi
        done
        faults=$((faults + bad + wrong))
        printf '%5d MiB %-6s  result %3d  words %3d  wrong %3d  faults %3d\n' "$limit" "$mode" "$result" "$words" "$wrong" "$bad"
    done
done
if [ $faults -eq 0 ]; then
    rm -rf "$work"
else
    echo "the stderr of each fault is in $work (err.*, without .words)"
fi
[ $faults -eq 0 ]
