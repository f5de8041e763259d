#!/bin/sh
# Builds the Debian package of this build tree with cpack and checks it without installing
# it on the machine: the files and their places, the control fields, the postinst run on an
# extracted copy, and the extracted programs themselves.
#   deb_test.sh CPACK_CONFIG SOURCE_DIR VERSION
set -u
config=$1
source=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

cpack --config "$config" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; die "cpack failed"; }
set -- "$work"/out/morvane_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || die "expected one morvane_*.deb, found: $*"
deb=$1
echo "built $(basename "$deb")"

# Files and their places.
dpkg-deb -c "$deb" >"$work/list" || die "dpkg-deb -c failed"
# "-rwxr-xr-x root/root 123 2024-01-01 00:00 ./usr/bin/morvane" -> mode and path
awk '{print $1, $6}' "$work/list" >"$work/entries"
has() { grep -qxF -- "$1 $2" "$work/entries" || fail "$2 is missing or not $1"; }
doc=./usr/share/doc/morvane
for program in morvane morvane-cli tftp-serve routersim; do
    has -rwxr-xr-x "./usr/bin/$program"
done
has -rw-r--r-- "$doc/README.md"
has -rw-r--r-- "$doc/tools/routersim/README.md"
pictures=$(grep -o 'docs/images/[A-Za-z0-9_.-]*\.png' "$source/README.md" | sort -u)
[ -n "$pictures" ] || fail "the README shows no pictures: the check below would be empty"
for picture in $pictures; do has -rw-r--r-- "$doc/$picture"; done
(cd "$source" && find examples -type f) >"$work/examples"
[ -s "$work/examples" ] || fail "no examples in the sources"
while read -r f; do has -rw-r--r-- "$doc/$f"; done <"$work/examples"
# Nothing else: no stray headers, libraries or /usr/local.
awk '$1 !~ /^d/ {print $2}' "$work/entries" | grep -v -e '^\./usr/bin/[a-z-]*$' -e "^$doc/" >"$work/stray"
[ -s "$work/stray" ] && fail "files outside bin and the doc folder: $(cat "$work/stray")"

# Control fields.
dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I failed"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = morvane ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
echo "Depends: $depends"
# The two named ones, and what dpkg-shlibdeps found in the programs.
for dep in libcap2-bin qt6-translations-l10n libqt6widgets6 libqt6core6 libc6 libstdc++6; do
    printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$dep" || fail "Depends lacks $dep"
done

# The postinst, run as dpkg would for a configure, on an extracted copy (DPKG_ROOT).
dpkg-deb -e "$deb" "$work/control" || die "dpkg-deb -e failed"
postinst=$work/control/postinst
[ -x "$postinst" ] || die "no executable postinst"
grep -q '/usr/bin/morvane /usr/bin/morvane-cli' "$postinst" || fail "postinst does not name /usr/bin/morvane and /usr/bin/morvane-cli"
root=$work/root
dpkg-deb -x "$deb" "$root" || die "dpkg-deb -x failed"

# Without setcap the install still succeeds, and says what to do.
mkdir "$work/nobin"
DPKG_ROOT=$root PATH=$work/nobin /bin/sh "$postinst" configure >"$work/nosetcap.out" 2>"$work/nosetcap.err"
[ $? -eq 0 ] || fail "postinst without setcap ended with an error"
grep -q 'setcap was not found (package libcap2-bin)' "$work/nosetcap.err" || fail "postinst without setcap said: $(cat "$work/nosetcap.err")"
grep -q 'setcap cap_net_bind_service,cap_net_raw+ep /usr/bin/morvane /usr/bin/morvane-cli' "$work/nosetcap.err" ||
    fail "postinst without setcap does not give the command"

DPKG_ROOT=$root /bin/sh "$postinst" configure >"$work/postinst.out" 2>"$work/postinst.err"
[ $? -eq 0 ] || fail "postinst ended with an error: $(cat "$work/postinst.err")"
if [ "$(id -u)" -eq 0 ]; then
    for program in morvane morvane-cli; do
        caps=$(getcap "$root/usr/bin/$program" | sed 's/.* //')
        [ "$caps" = cap_net_bind_service,cap_net_raw=ep ] || fail "$program got capabilities '$caps'"
    done
    for program in tftp-serve routersim; do
        [ -z "$(getcap "$root/usr/bin/$program")" ] || fail "$program got capabilities"
    done
else
    # Only root may set file capabilities: the postinst must then say how, and not fail.
    grep -q 'could not give /usr/bin/morvane ' "$work/postinst.err" || fail "postinst as a user said: $(cat "$work/postinst.err")"
    echo "not root: the capabilities themselves were not checked"
fi
# The packaged programs run.
runs() {  # runs NAME EXPECTED_TEXT PROGRAM ARGS...
    name=$1 expected=$2
    shift 2
    "$@" >"$work/$name.out" 2>"$work/$name.err"
    status=$?
    [ $status -eq 0 ] || fail "$name ended with status $status: $(cat "$work/$name.err")"
    cat "$work/$name.out" "$work/$name.err" | grep -q -e "$expected" || fail "$name printed no '$expected'"
}
runs morvane-cli --address "$root/usr/bin/morvane-cli" --help
runs tftp-serve --root "$root/usr/bin/tftp-serve" --help
runs routersim --scenario "$root/usr/bin/routersim" --help
# The program, off screen and with a lock folder of its own (so no running instance is met);
# it must find Qt's Japanese catalogue from its installed place.
mkdir -m 700 "$work/run"
runs morvane --tftp-port env XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen "$root/usr/bin/morvane" --help
grep -q 'qtbase_ja' "$work/morvane.err" && fail "the packaged program did not find qtbase_ja.qm: $(cat "$work/morvane.err")"

[ $failures -eq 0 ] || exit 1
echo "the package holds every file in its place, its postinst and its programs work"
