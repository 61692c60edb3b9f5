#!/usr/bin/env bash
# Golden tests of the example knowledge bases (examples/) run by kbconsult.
#
#   examples_test.sh KBCONSULT SOURCE_DIR CASE
#
# A consultation case runs one base with one answers file in a fresh folder and compares the
# results (standard output), the questions (standard error) and the .log file byte for byte with
# tests/data/examples/CASE.out, .err and .log. It also checks what makes an example usable: every
# object asked has its own question (no default prompt), and the answers file answers every
# question (no empty answer). The case "files" checks that the example files are Windows-1251
# in the form the program itself writes; the case "readme" runs the README's session examples
# from the project root, as written.
set -uo pipefail

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
case_name=$3
examples=$src/examples
expected=$src/tests/data/examples

# shellcheck source=case_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/case_common.sh"

# same WHAT EXPECTED ACTUAL
same() {
    if [ ! -e "$3" ]; then
        fail "$1: $3 was not written"
    elif ! cmp -s "$2" "$3"; then
        fail "$1 differs:"
        diff -u --label expected --label actual "$2" "$3" | head -60 | sed 's/\r/<CR>/g' >&2
    fi
}

# The consultations: case | goal | answers file (in examples/, else in tests/data/examples/) |
# the knowledge-base files, loaded in this order.
scenarios() {
    cat <<'EOF'
walk|одежда|walk-answers.txt|walk.rul walk.fct walk.qst
computer|совет|computer-answers.txt|computer.rul computer.qst
computer-power|совет|computer-power-answers.txt|computer.rul computer.qst
animals|животное|animals-answers.txt|animals.rul animals.qst
animals-viper|животное|animals-viper-answers.txt|animals.rul animals.qst
EOF
}

consult() {
    local name goal answers files
    while IFS='|' read -r name goal answers files; do
        [ "$name" = "$1" ] && break
    done < <(scenarios)
    [ "$name" = "$1" ] || { fail "no such scenario"; return; }
    for f in $files; do cp "$examples/$f" .; done
    if [ -e "$examples/$answers" ]; then cp "$examples/$answers" .; else cp "$expected/$answers" .; fi
    # shellcheck disable=SC2086
    "$bin" $files -g "$goal" -a "$answers" -l out.log </dev/null >out 2>err
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    same "results" "$expected/$name.out" out
    same "questions" "$expected/$name.err" err
    same "explanation" "$expected/$name.log" out.log
    grep -q 'Введите значение для' err && fail "an object without a question was asked"
    iconv -f CP1251 -t UTF-8 out.log | grep -q '^Пользователь ответил ""' &&
        fail "the answers file does not answer every question"
}

case_files() {
    local n=0
    for f in "$examples"/*.rul "$examples"/*.fct "$examples"/*.qst; do
        n=$((n + 1))
        local base=${f##*/}
        # Windows-1251: Cyrillic bytes that are not UTF-8.
        if iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1; then
            fail "$base reads as UTF-8, not as Windows-1251"
        fi
        # The program's own form: saving what was loaded gives the same bytes.
        case $base in
            *.rul) "$bin" "$f" --save-rules saved ;;
            *.fct) "$bin" "$f" --save-facts saved ;;
            *.qst) "$bin" "$f" --save-questions saved ;;
        esac
        same "$base saved again" "$f" saved
    done
    [ "$n" -ge 7 ] || fail "only $n example files found"
}

# Each example base, loaded as it is meant to be: no warning at load, and --check finds notes
# at most (status 0); what it still notes is kept on purpose (README.md says why).
case_check() {
    local name goal answers files seen=' '
    while IFS='|' read -r name goal answers files; do
        [[ $seen == *" $files "* ]] && continue
        seen+="$files "
        # shellcheck disable=SC2086
        (cd "$examples" && "$bin" $files --check </dev/null >"$work/out" 2>"$work/err")
        local status=$?
        [ "$status" -eq 0 ] || fail "$files: --check exit status $status"
        [ -s "$work/err" ] && fail "$files: warned at load: $(cat "$work/err")"
        grep -q ': предупреждение: ' "$work/out" && fail "$files: --check warns: $(cat "$work/out")"
        [ -s "$work/out" ] || fail "$files: --check notes nothing, not even the goal"
    done < <(scenarios)
}

# Every indented session in README.md that starts with "$ build/kbconsult": the command, run in
# a copy of the project root's examples/, prints the lines after it (standard error, then
# standard output).
case_readme() {
    local n=0 command='' lines=''
    mkdir root && cp -r "$examples" root/examples
    flush() {
        [ -n "$command" ] || return
        n=$((n + 1))
        printf '%s' "$lines" >expected
        # shellcheck disable=SC2086
        (cd root && "$bin" ${command#build/kbconsult } </dev/null >"$work/out" 2>"$work/err")
        cat err out >actual
        same "README session $n ($command)" expected actual
        command=''
        lines=''
    }
    while IFS= read -r line; do
        if [[ $line == '    $ build/kbconsult '* ]]; then
            flush
            command=${line#'    $ '}
        elif [ -n "$command" ] && [[ $line == '    '* ]]; then
            lines+="${line#'    '}"$'\n'
        else
            flush
        fi
    done <"$src/README.md"
    flush
    [ "$n" -ge 1 ] || fail "README.md shows no kbconsult session"
}

case "$case_name" in
    files | readme | check) "case_$case_name" ;;
    *) consult "$case_name" ;;
esac
finish
