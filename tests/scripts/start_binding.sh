#!/bin/bash
# What the dynamic linker has to do for the program and our shared libraries
# at every start, read from the files in the program folder:
#   - a library calls its own functions directly: no PLT slot of a library
#     names a function the library defines itself (each such slot is one
#     symbol lookup through every loaded library on its first call);
#   - a library does not export the toolkit's inline container functions it
#     happens to instantiate (QArrayDataPointer<...>): every user compiles its
#     own copy, and each exported one is one more name in every lookup;
#   - the window program, the benchmarks and the libraries keep their
#     relative relocations packed (DT_RELR);
#   - the launcher the user starts is static: nothing for the dynamic
#     linker to do before it holds the requests to end.
# Usage: start_binding.sh <path of sumwright>
set -u

source "$(dirname "$0")/lib/sandbox.bash" "$1"
command -v readelf >/dev/null || fail "readelf is not installed"
folder=$(dirname "$prog")

# The program's own shared libraries (the hashing library is loaded at run time).
libraries=(libtessellink.so libsw_platform.so libsw_platform_ui.so)
for name in "${libraries[@]}"; do
    lib="$folder/$name"
    [ -f "$lib" ] || fail "no $name beside the program"
    readelf -W --dyn-syms "$lib" | awk '$4 == "FUNC" && $7 != "UND" { sub(/@.*/, "", $8); print $8 }' |
        sort -u >"$sandbox/defined.txt"
    readelf -W -r "$lib" | awk '/R_X86_64_JUMP_SLOT/ { sub(/@.*/, "", $5); print $5 }' | sort -u >"$sandbox/slots.txt"
    comm -12 "$sandbox/defined.txt" "$sandbox/slots.txt" >"$sandbox/own.txt"
    [ -s "$sandbox/own.txt" ] &&
        fail "$name calls $(wc -l <"$sandbox/own.txt") of its own functions through the PLT, e.g. $(head -3 "$sandbox/own.txt" | tr '\n' ' ')"
    grep -E '^_ZN[0-9]+QArrayDataPointer' "$sandbox/defined.txt" >"$sandbox/inline.txt"
    [ -s "$sandbox/inline.txt" ] &&
        fail "$name exports $(wc -l <"$sandbox/inline.txt") inline functions of the toolkit, e.g. $(head -3 "$sandbox/inline.txt" | tr '\n' ' ')"
done

# The window program lies in libexec/sumwright; bin/sumwright is the static
# launcher, which the dynamic linker never sees.
for file in "$window_program" "$folder/engine_bench" "${libraries[@]/#/$folder/}" "$folder/libPTHash.so"; do
    name=$(basename "$file")
    [ -f "$file" ] || fail "no $file"
    readelf -W -d "$file" | grep -q '(RELR)' || fail "$name keeps its relative relocations unpacked (no DT_RELR)"
done
readelf -W -l "$prog" | grep -q 'INTERP' && fail "the launcher $prog needs the dynamic linker (it is to be static)"
echo "PASS"
