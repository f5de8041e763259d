#!/bin/sh
# Builds the Windows zip of this (MinGW) build tree with cpack and checks it: the two programs,
# the README with its pictures and the examples, no DLLs, programs that import no compiler
# runtime DLL, and the extracted programs running under the emulator.
#   zip_test.sh CPACK_CONFIG SOURCE_DIR OBJDUMP EMULATOR...
set -u
config=$1
source=$2
objdump=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

cpack --config "$config" -G ZIP -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; die "cpack failed"; }
zip=$(ls "$work"/out/morvane-*-win64.zip 2>/dev/null)
[ -n "$zip" ] && [ "$(printf '%s\n' "$zip" | wc -l)" -eq 1 ] || die "expected one morvane-*-win64.zip, found: $(ls "$work/out")"
echo "built $(basename "$zip")"
top=$(basename "$zip" .zip)

(cd "$work" && cmake -E tar xf "$zip") || die "the zip does not extract"
dir=$work/$top
[ -d "$dir" ] || die "the zip has no folder $top"
(cd "$dir" && find . -type f | sed 's|^\./||' | sort) >"$work/files"
expect() { grep -qxF -- "$1" "$work/files" || fail "$1 is missing"; }
programs="morvane-cli tftp-serve"
# The window program where the build has it (ZIP_WITH_PROGRAM=1, set by the test's rule).
[ "${ZIP_WITH_PROGRAM:-0}" = 1 ] && programs="morvane $programs"
for program in $programs; do expect "$program.exe"; done
expect README.md
for picture in $(grep -o 'docs/images/[A-Za-z0-9_.-]*\.png' "$source/README.md" | sort -u); do expect "$picture"; done
(cd "$source" && find examples -type f) >"$work/examples"
[ -s "$work/examples" ] || fail "no examples in the sources"
while read -r f; do expect "$f"; done <"$work/examples"
grep -v -e '^morvane-cli\.exe$' -e '^tftp-serve\.exe$' -e "^morvane\\.exe\$" -e '^README\.md$' -e '^docs/images/' -e '^examples/' \
    "$work/files" >"$work/stray" && fail "unexpected files: $(cat "$work/stray")"

# Linked statically: the only DLLs imported are the system's own (no libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll).
for program in $programs; do
    "$objdump" -p "$dir/$program.exe" | sed -n 's/.*DLL Name: //p' >"$work/$program.dlls" ||
        fail "$objdump cannot read $program.exe"
    [ -s "$work/$program.dlls" ] || fail "$program.exe imports no DLL at all: not a Windows program?"
    grep -i '^lib' "$work/$program.dlls" >/dev/null && fail "$program.exe needs $(grep -i '^lib' "$work/$program.dlls" | tr '\n' ' ')"
done

# The extracted programs run from their own folder, away from the build tree.
runs() {  # runs NAME EXPECTED_TEXT ARGS...
    name=$1 expected=$2
    shift 2
    (cd "$dir" && "$@") >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    [ $status -eq 0 ] || fail "$name ended with status $status: $(cat "$work/$name.err")"
    cat "$work/$name.out" "$work/$name.err" | tr -d '\r' | grep -q -e "$expected" || fail "$name printed no '$expected'"
}
runs morvane-cli --address "$@" "$dir/morvane-cli.exe" --help
grep -q -e --address "$work/morvane-cli.out" || fail "morvane-cli.exe --help printed its help elsewhere than on standard output"
runs tftp-serve --root "$@" "$dir/tftp-serve.exe" --help

[ $failures -eq 0 ] || exit 1
echo "the zip holds both programs, the README and the examples, and its programs run"
