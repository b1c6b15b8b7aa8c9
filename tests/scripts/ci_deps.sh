#!/bin/bash
# .ci/deps run by a user who is not root on a machine without sudo: it names
# the missing packages, says what to do and ends with exit code 1, instead of
# failing on "sudo: command not found". The package query is a stand-in that
# reports every package missing; nothing is installed.
# Usage: ci_deps.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
deps="$(cd "$(dirname "$0")/../.." && pwd)/.ci/deps"
[ -f "$deps" ] || fail "no .ci/deps beside the tests"

# A PATH that holds what the script needs and no sudo.
bin="$sandbox/bin"
mkdir -p "$bin"
for tool in grep id; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
chmod 755 "$sandbox" "$bin" "$bin/dpkg-query"
cp "$deps" "$sandbox/deps"
chmod 644 "$sandbox/deps"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${as_user[@]}" env -i PATH="$bin" HOME="$sandbox" "$BASH" "$sandbox/deps" >"$sandbox/out.log" 2>"$sandbox/err.log"
rc=$?
[ $rc -eq 1 ] || fail "ended with $rc instead of 1"
grep -q "sudo is not installed: run this script as root" "$sandbox/err.log" || fail "does not say what to do"
grep -q "these packages are missing: cmake ninja-build" "$sandbox/err.log" || fail "does not name the packages"
grep -q "command not found" "$sandbox/err.log" && fail "a command was not found"
echo "PASS"
