#!/bin/sh
# The launcher bin/lunoris of an installed tree, with a stand-in for the program that records
# its current directory and arguments: where the user's data folder goes, that the default data
# is copied into it and that nothing the user already has there is replaced.
#   test_launcher.sh <build folder>
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tree=$work/tree
DESTDIR=$tree cmake --install "$build" --prefix /opt/lunoris >/dev/null
prefix=$tree/opt/lunoris
defaults=$prefix/share/lunoris
[ -d "$defaults/basa" ] || fail "no default data under $defaults"
cat >"$prefix/libexec/lunoris/lunoris" <<'STUB'
#!/bin/sh
{ pwd; printf '%s\n' "$@"; } >"$STUB_RECORD"
STUB
chmod +x "$prefix/libexec/lunoris/lunoris"
# An installed tree is read-only to the user; the copies must still be the user's to change.
chmod -R a-w "$defaults"

# Runs the launcher with HOME=$work/home/<case> and XDG_DATA_HOME as given ("-" for unset);
# checks that the program ran in the expected folder and that the folder holds the defaults.
check() {
    case_name=$1 xdg=$2 expected=$3
    home=$work/home/$case_name
    mkdir -p "$home"
    record=$work/$case_name.record
    if [ "$xdg" = - ]; then
        env -u XDG_DATA_HOME HOME="$home" STUB_RECORD="$record" "$prefix/bin/lunoris" -a "b c" ||
            fail "$case_name: the launcher failed"
    else
        env HOME="$home" XDG_DATA_HOME="$xdg" STUB_RECORD="$record" "$prefix/bin/lunoris" -a "b c" ||
            fail "$case_name: the launcher failed"
    fi
    expected=$(cd "$home" && mkdir -p "$expected" && cd "$expected" && pwd -P)
    [ "$(sed -n 1p "$record")" = "$expected" ] ||
        fail "$case_name: the program ran in $(sed -n 1p "$record"), not $expected"
    [ "$(sed -n 2,3p "$record")" = "$(printf -- '-a\nb c')" ] ||
        fail "$case_name: the arguments were not passed on"
    diff -r "$defaults" "$expected" >/dev/null || fail "$case_name: $expected differs from the defaults"
    if find "$expected" ! -perm -u+w | grep -q .; then
        fail "$case_name: copied files are read-only"
    fi
}

#     case       XDG_DATA_HOME                 data folder, relative to HOME
check xdg        "$work/home/xdg/own"          own/lunoris
check unset      -                             .local/share/lunoris
check empty      ""                            .local/share/lunoris
check relative   relative/data                 .local/share/lunoris

# A second start keeps what the user has: a changed text, an own file, the settings.
data=$work/home/unset/.local/share/lunoris
changed=$(cd "$data" && find basa -type f | sort | head -n 1)
printf 'my own words\r\n' >"$data/$changed"
printf 'settings\r\n' >"$data/basa/Save.Bmp"
removed=$(cd "$data" && find basa -type f ! -name Save.Bmp | sort | tail -n 1)
rm "$data/$removed"
env -u XDG_DATA_HOME HOME="$work/home/unset" STUB_RECORD="$work/again.record" \
    "$prefix/bin/lunoris" || fail "second start: the launcher failed"
[ "$(cat "$data/$changed")" = "$(printf 'my own words\r')" ] || fail "$changed was replaced"
[ "$(cat "$data/basa/Save.Bmp")" = "$(printf 'settings\r')" ] || fail "Save.Bmp was replaced"
cmp -s "$defaults/$removed" "$data/$removed" || fail "the missing $removed was not copied again"
if find "$data" ! -perm -u+w | grep -q .; then
    fail "second start: copied files are read-only"
fi

# Without HOME there is no place for the data: the launcher says so and does not start.
if env -u HOME -u XDG_DATA_HOME STUB_RECORD="$work/nohome.record" "$prefix/bin/lunoris" 2>/dev/null; then
    fail "started without HOME"
fi
[ ! -e "$work/nohome.record" ] || fail "the program ran without HOME"

echo "launcher: all checks passed"
