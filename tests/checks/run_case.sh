#!/bin/bash
# One golden case of the checker: runs `kbconsult NAME.rul [NAME.fct] [NAME.qst] --check` in a
# fresh folder (or, when there is a file NAME.args, the items it lists, one a line) and compares
# standard output, standard error and the exit status with NAME.expect.
#
# The case's files are kept in UTF-8, to be read here: the base's files (.rul, .fct, .qst) are
# given to the program in Windows-1251, any other file (answers) as it is. NAME.expect: a first
# line "exit N" (followed by " as-is" when the base's files too are to be given as they are),
# then the expected lines of standard output (UTF-8, as the program writes); a line of standard
# error is written with "stderr: " before it.
#
# Usage: run_case.sh KBCONSULT CASE_DIR NAME
set -u
program=$1 cases=$2 name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expect=$cases/$name.expect
header=$(head -n 1 "$expect")
read -r word status mode <<<"$header"
if [ "$word" != exit ]; then
    echo "$name: $expect does not begin with \"exit N\"" >&2
    exit 1
fi
items=()
for file in "$cases/$name".*; do
    ext=${file##*.}
    case $ext in
    expect | args) continue ;;
    rul | fct | qst)
        if [ "${mode:-}" = as-is ]; then
            cp "$file" "$work/"
        else
            iconv -f UTF-8 -t CP1251 "$file" >"$work/$name.$ext" || exit 1
        fi
        ;;
    *) cp "$file" "$work/" ;;
    esac
done
if [ -e "$cases/$name.args" ]; then
    mapfile -t items <"$cases/$name.args"
else
    for ext in rul fct qst; do
        [ -e "$cases/$name.$ext" ] && items+=("$name.$ext")
    done
    items+=(--check)
fi
tail -n +2 "$expect" >"$work/expect"
grep -v '^stderr: ' "$work/expect" >"$work/want.out"
{ grep '^stderr: ' "$work/expect" || true; } | sed 's/^stderr: //' >"$work/want.err"

cd "$work" || exit 1
"$program" "${items[@]}" >got.out 2>got.err </dev/null
got=$?
failed=0
if [ "$got" != "$status" ]; then
    echo "FAIL [$name] exit status $got, expected $status" >&2
    failed=1
fi
if ! cmp -s got.out want.out; then
    echo "FAIL [$name] standard output differs:" >&2
    diff want.out got.out >&2
    failed=1
fi
if ! cmp -s got.err want.err; then
    echo "FAIL [$name] standard error differs:" >&2
    diff want.err got.err >&2
    failed=1
fi
[ "$failed" = 0 ] && echo "$name: passed"
exit "$failed"
