#!/usr/bin/env bash
# The help pages (Help/) hold together: every page the programs open exists, every page can be
# reached from the contents page by following links, and every link and every picture or style
# sheet a page refers to resolves, down to the anchor inside the page it names. Pages are UTF-8
# and say so.
#
#   help_test.sh SOURCE_DIR
set -uo pipefail

src=$(cd "$1" && pwd)
help=$src/Help
failures=0

fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

# refs PAGE: every href and src of PAGE, one a line.
refs() { grep -o -E '(href|src)="[^"]*"' "$1" | sed -E 's/^(href|src)="//; s/"$//'; }
# has_anchor PAGE NAME: PAGE has an element with id NAME.
has_anchor() { grep -q -E "id=\"$2\"" "$1"; }

# Each page: UTF-8, declared; each local reference resolves.
for page in "$help"/*.html; do
    name=${page##*/}
    iconv -f UTF-8 -t UTF-8 "$page" >/dev/null 2>&1 || fail "$name is not UTF-8"
    grep -q '<meta charset="utf-8">' "$page" || fail "$name does not declare its encoding"
    while IFS= read -r ref; do
        case $ref in
            http://* | https://* | mailto:*) continue ;;
        esac
        file=${ref%%#*}
        anchor=
        [[ $ref == *'#'* ]] && anchor=${ref#*#}
        target=$page
        if [ -n "$file" ]; then
            target=$help/$file
            [ -f "$target" ] || { fail "$name: link to $ref: no such file"; continue; }
        fi
        if [ -n "$anchor" ] && ! has_anchor "$target" "$anchor"; then
            fail "$name: link to $ref: no such anchor"
        fi
    done < <(refs "$page")
done

# Every page is reached from the contents page, which the main window's help button opens.
declare -A reached=([work.html]=1)
queue=(work.html)
while [ "${#queue[@]}" -gt 0 ]; do
    page=${queue[0]}
    queue=("${queue[@]:1}")
    [ -f "$help/$page" ] || continue
    while IFS= read -r ref; do
        file=${ref%%#*}
        [[ $file == *.html && $file != */* ]] || continue
        [ -n "${reached[$file]:-}" ] && continue
        reached[$file]=1
        queue+=("$file")
    done < <(refs "$help/$page")
done
for page in "$help"/*.html; do
    [ -n "${reached[${page##*/}]:-}" ] || fail "${page##*/} cannot be reached from work.html"
done

# Every page the desktop program opens exists.
opened=$(grep -h -o 'OpenHelpPage(QStringLiteral("[^"]*")' "$src"/ui/*.cpp | sed -E 's/.*\("//; s/"\)$//')
[ -n "$opened" ] || fail "no help page opened by the program was found in ui/"
for page in $opened; do
    [ -f "$help/$page" ] || fail "the program opens $page, which Help/ does not hold"
done

if [ "$failures" -gt 0 ]; then
    echo "help: $failures check(s) failed" >&2
    exit 1
fi
echo "help: passed"
