#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install) and checks the installed tree as a
# user meets it: both programs run and tell the version, the desktop program finds its help
# pages through its link in bin, an installed example runs, the menu entry and the file types are
# valid and agree, the manual pages render.
#
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail

build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
failures=0

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL cmake --install" >&2
    exit 1
fi

# ---- The programs ----
[ "$("$prefix/bin/kbconsult" --version)" = "kbconsult $version" ] || fail "kbconsult --version"
[ "$("$prefix/bin/kbshell" --version)" = "kbshell $version" ] || fail "kbshell --version"

# The desktop program started through bin/kbshell looks for its help beside its real folder.
help_dir=$("$prefix/bin/kbshell" --help | sed -n 's/^Страницы справки: //p')
[ "$help_dir" = "$prefix/lib/kbshell/Help/" ] || fail "help folder: '$help_dir'"
for page in work.html ruled.html fcted.html qsted.html rulsynt.html style.css; do
    cmp -s "$help_dir$page" "$src/Help/$page" || fail "help page $page not found in $help_dir"
done

# An installed example runs as the manual page shows, giving the example's stated results.
(
    cd "$prefix/share/kbshell/examples" &&
        "$prefix/bin/kbconsult" walk.rul walk.fct walk.qst -g одежда -a walk-answers.txt \
            >"$work/walk.out" 2>/dev/null
) || fail "the installed example does not run"
cmp -s "$work/walk.out" "$src/tests/data/examples/walk.out" || fail "the installed example's results"
# ... and so do its cases.
(
    cd "$prefix/share/kbshell/examples" &&
        "$prefix/bin/kbconsult" walk.rul walk.fct walk.qst --test walk.tst >/dev/null 2>&1
) || fail "the installed example's cases do not pass"

# ---- The menu entry ----
desktop=$prefix/share/applications/kbshell.desktop
if ! desktop-file-validate "$desktop" >"$work/validate" 2>&1 ||
    grep -E 'error:|warning:' "$work/validate" >&2; then
    fail "desktop-file-validate"
fi
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key 'Name\[ru\]')" = "Оболочка экспертной системы" ] || fail "Name[ru]"
[ -n "$(key 'Comment\[ru\]')" ] || fail "Comment[ru]"
[[ $(key Categories) == *Education*Science* ]] || fail "Categories: $(key Categories)"
exec_name=$(key Exec | cut -d' ' -f1)
[ -x "$prefix/bin/$exec_name" ] || fail "Exec $exec_name is not an installed program"
icon=$(key Icon)
for size in 16x16 32x32 48x48 64x64 128x128 256x256; do
    [ -s "$prefix/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon"
done
xmllint --noout "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "the SVG icon"

# ---- The file types: valid XML, three text/plain subclasses with their globs, the same three
# types the menu entry opens ----
mime=$prefix/share/mime/packages/kbshell.xml
xmllint --noout "$mime" || fail "$mime is not valid XML"
xpath() { xmllint --xpath "$1" "$mime" 2>/dev/null; }
types=()
for ext in rul fct qst; do
    type=$(xpath "string(//*[local-name()='mime-type'][*[local-name()='glob'][@pattern='*.$ext']]/@type)")
    [ -n "$type" ] || { fail "no type with the glob *.$ext"; continue; }
    parent=$(xpath "string(//*[local-name()='mime-type'][@type='$type']/*[local-name()='sub-class-of']/@type)")
    [ "$parent" = text/plain ] || fail "$type is not a subclass of text/plain"
    types+=("$type")
done
[ "$(key MimeType)" = "$(printf '%s;' "${types[@]}")" ] || fail "MimeType=$(key MimeType)"

# ---- The manual pages render, in Russian, without warnings ----
for page in kbconsult kbshell; do
    file=$prefix/share/man/ru/man1/$page.1.gz
    [ -s "$file" ] || { fail "no manual page $page(1)"; continue; }
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$work/man" 2>"$work/man.err"
    [ -s "$work/man.err" ] && { fail "$page(1) warns:"; cat "$work/man.err" >&2; }
    grep -q "^${page^^}(1)" "$work/man" || fail "$page(1) has no heading"
    grep -q 'ОПИСАНИЕ' "$work/man" || fail "$page(1) is not the Russian page"
    grep -q -- "--version" "$work/man" || fail "$page(1) does not mention --version"
done

# Every page, Russian and English, tells this version in its footer, as the page in the source
# tree does: the version is written in the pages, and this is what catches one not raised.
for file in "$prefix"/share/man/ru/man1/*.1.gz "$prefix"/share/man/man1/*.1.gz; do
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | tail -1 >"$work/footer"
    grep -q "^kbshell $version " "$work/footer" ||
        fail "${file#"$prefix"/}: the footer is '$(cat "$work/footer")', not of kbshell $version"
done

if [ "$failures" -gt 0 ]; then
    echo "install: $failures check(s) failed" >&2
    exit 1
fi
echo "install: passed"
