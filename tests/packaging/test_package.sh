#!/bin/sh
# The Debian package as a person gets it: made with the project's CPack settings, unpacked into
# a temporary root and started through its launcher on a private X server. The window must come
# up, the user's data folder must get the default data and the settings file, and Escape must
# close the program cleanly.
#   test_package.sh <source folder> <build folder>
set -eu

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

source_dir=$1
build=$2
work=$(mktemp -d)
xvfb_pid=
program_pid=
cleanup() {
    for pid in $program_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# cpack's own install step first runs "make preinstall", which re-checks the whole build tree
# and takes longer than this test may; the build is complete by now, so the install rules are
# run directly and CPack packages what they installed, with the project's settings otherwise.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr --strip >/dev/null
cpack --config "$build/CPackConfig.cmake" -B "$work/package" -D CPACK_INSTALL_CMAKE_PROJECTS= \
    "-D CPACK_INSTALLED_DIRECTORIES=$work/stage;." >"$work/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$work/cpack.log")"
set -- "$work"/package/lunoris_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "no single lunoris_*.deb: $*"
fi
deb=$1

# The control fields: the name, a maintainer, and the dependencies both named and found.
[ "$(dpkg-deb -f "$deb" Package)" = lunoris ] || fail "the package is not called lunoris"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
for dependency in fonts-liberation fonts-dejavu-core qt6-translations-l10n libqt6widgets6; do
    echo "$depends" | grep -q "^$dependency" || fail "Depends lacks $dependency: $depends"
done
# The title clip plays through our own reader and libjpeg: no video libraries.
if echo "$depends" | grep -qE '^lib(av|sw)'; then
    fail "Depends names video libraries: $depends"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
modules=$(find "$root" -name '*.so*')
[ -z "$modules" ] || fail "the package holds libraries of its own: $modules"

# What the desktop needs: a valid entry whose command and icon are in the package.
entry=$(find "$root/usr/share/applications" -name '*.desktop')
desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
command=$(sed -n 's/^Exec=//p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$root/usr/bin/$command" ] || fail "Exec=$command is not in usr/bin"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
for size in 16 22 24 32 48 64 128 256; do
    file=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
    [ -f "$file" ] || fail "no $size px icon"
    [ "$(png_size "$file")" = "${size}x$size" ] || fail "the $size px icon is $(png_size "$file")"
done
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
    fail "the installed metainfo is not valid"
diff -r "$source_dir/data/basa" "$root/usr/share/lunoris/basa" || fail "basa/ differs from data/basa"
cmp "$source_dir/data/Divezuro.avi" "$root/usr/share/lunoris/Divezuro.avi" || fail "the clip differs"

# A user who already changed one text keeps it; everything else comes from the package.
home=$work/home
own=$(cd "$root/usr/share/lunoris" && find basa -type f | sort | head -n 1)
mkdir -p "$(dirname "$home/data/lunoris/$own")"
printf 'my own words\r\n' >"$home/data/lunoris/$own"
cp "$home/data/lunoris/$own" "$work/own"

# A private X server on a free display: Xvfb picks the number itself and writes it to the pipe
# once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r display <"$work/display" || true
[ -n "$display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"

# The timeout is a guard: the program never outlives the test, even when no window shows.
HOME=$home XDG_DATA_HOME=$home/data timeout 60 "$root/usr/bin/lunoris" \
    >"$work/program.log" 2>&1 </dev/null &
program_pid=$!
# The main window's title is "ЛУНОРИС    (автор программы ...)"; an error box is titled
# "ЛУНОРИС" alone.
window=$(timeout 40 xdotool search --sync --onlyvisible --name '^ЛУНОРИС +\(' | head -n 1)
[ -n "$window" ] || fail "the main window did not show; the program said: $(cat "$work/program.log")"
[ -s "$home/data/lunoris/basa/Save.Bmp" ] || fail "no settings file basa/Save.Bmp"
xdotool windowfocus --sync "$window" key Escape
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || fail "the program did not close on Escape (status $status)"

# The folder holds the package's data with the user's own text in place, and the settings.
expected=$work/expected
cp -R "$root/usr/share/lunoris" "$expected"
chmod -R u+w "$expected"
cp "$work/own" "$expected/$own"
data=$home/data/lunoris
[ -s "$data/basa/Save.Bmp" ] || fail "the settings file is gone after closing"
diff -r -x Save.Bmp "$expected" "$data" || fail "the data folder is not the package's data"

echo "package: all checks passed"
