# engine_bench beside the program under test, for the scripts that drive it;
# sourced after sandbox.bash.
bench="$(dirname "$prog")/engine_bench"
[ -x "$bench" ] || fail "engine_bench is not built beside the program"

# Runs a command with a time limit of 60 s into $sandbox/out.log and err.log;
# $rc holds its exit code, 124 when it did not end in time.
run_bench_within_limit() {
    timeout 60 "$@" >"$sandbox/out.log" 2>"$sandbox/err.log"
    rc=$?
}
