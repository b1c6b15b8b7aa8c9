#!/bin/sh
# on_few_cores.sh N COMMAND [ARGS...]: runs COMMAND on the first N processors
# this process may use (as a machine with N cores would run it).
n=$1
shift
allowed=$(taskset -pc $$ | sed 's/.*: //')
cpus=$(echo "$allowed" | tr ',' '\n' | while IFS=- read -r a b; do seq "$a" "${b:-$a}"; done | head -n "$n" | paste -sd, -)
exec taskset -c "$cpus" "$@"
