#!/usr/bin/env bash
# Golden tests of kbconsult: each case runs the real program in a fresh folder and compares its
# standard output, standard error, exit status and the files it wrote, byte for byte.
#
#   console_test.sh KBCONSULT DATA_DIR CASE
#
# DATA_DIR holds the Windows-1251 fixtures (weather*.rul/.fct/.qst, the expected weather*.log).
# Expected terminal texts are written below as UTF-8 here-documents; small knowledge-base files
# are written as UTF-8 too and turned into Windows-1251 with iconv (the w1251 helper).
set -uo pipefail

bin=$1
data=$(cd "$2" && pwd)
case_name=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
    echo "FAIL [$case_name] $*" >&2
    failures=$((failures + 1))
}

# w1251 FILE: standard input (UTF-8) to FILE in Windows-1251, bytes otherwise unchanged.
w1251() { iconv -f UTF-8 -t CP1251 >"$1"; }
# w1251crlf FILE: the same, every line ended by CR LF.
w1251crlf() { iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' >"$1"; }

# run ARGS...: runs the program with standard input from $input (a file; /dev/null when unset);
# leaves out, err and status.
run() {
    "$bin" "$@" <"${input:-/dev/null}" >out 2>err
    status=$?
}

# same WHAT ACTUAL_FILE: compares ACTUAL_FILE with the expected bytes on standard input.
same() {
    local what=$1 actual=$2
    cat >expected
    if [ ! -e "$actual" ]; then
        fail "$what: $actual was not written"
    elif ! cmp -s expected "$actual"; then
        fail "$what differs:"
        diff -u --label expected --label actual expected "$actual" | head -60 | sed 's/\r/<CR>/g' >&2
    fi
}
expect_out() { same "standard output" out; }
expect_err() { same "standard error" err; }
expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, expected $1"; }
# expect_file FILE FIXTURE: FILE holds exactly the bytes of DATA_DIR/FIXTURE.
expect_file() { same "$1" "$1" <"$data/$2"; }
# expect_1251 FILE: FILE holds the UTF-8 lines on standard input as Windows-1251 with CR LF.
expect_1251() {
    iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' >expected1251
    same "$1" "$1" <expected1251
}
expect_absent() { [ ! -e "$1" ] || fail "$1 was written"; }

# The 22 lines of the explanation of the weather example, as the terminal shows them.
weather_explanation() {
    iconv -f CP1251 -t UTF-8 "$data/weather.log" | tr -d '\r'
}

# ---- cases ----

# The worked example: results, explanation on standard output, the question on standard error,
# the .log byte for byte; the answer comes from the answers file named after the goal.
case_worked_example() {
    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\n' >answers.txt
    run weather.rul weather.fct -g drink -a answers.txt -e -l out.log
    expect_status 0
    { printf 'tea (50%%)\ncocoa (28%%)\n'; weather_explanation; } | expect_out
    expect_err <<'EOF'
Введите значение для mood
sad
EOF
    expect_file out.log weather.log
    [ "$(weather_explanation | wc -l)" -eq 22 ] || fail "the fixture is not 22 lines"

    # The same answer typed on standard input, CR LF line end.
    printf 'sad\r\n' >typed
    input=typed run -r weather.rul -f weather.fct --goal drink --explain --log typed.log
    expect_status 0
    { printf 'tea (50%%)\ncocoa (28%%)\n'; weather_explanation; } | expect_out
    expect_file typed.log weather.log

    # Consulting again without clearing facts: nothing is asked, the log is the search line and
    # the closing block.
    run weather.rul weather.fct -a answers.txt -g drink -g drink -e
    expect_status 0
    {
        printf 'tea (50%%)\ncocoa (28%%)\ntea (50%%)\ncocoa (28%%)\n'
        weather_explanation | sed -n '1p;18,22p'
    } | expect_out
}

# The same with Cyrillic names, questions from a .qst file and a Cyrillic answer.
case_cyrillic() {
    cp "$data"/weather-ru.* .
    printf 'грустное\n' >ответы.txt
    run weather-ru.rul weather-ru.fct weather-ru.qst -g напиток -a ответы.txt -e -l вывод.log
    expect_status 0
    {
        printf 'чай (50%%)\nкакао (28%%)\n'
        iconv -f CP1251 -t UTF-8 weather-ru.log | tr -d '\r'
    } | expect_out
    expect_err <<'EOF'
Какое у вас настроение?
грустное
EOF
    expect_file вывод.log weather-ru.log
    # The whole knowledge base afterwards, saved.
    run weather-ru.rul weather-ru.fct weather-ru.qst -a ответы.txt -g напиток \
        --save-facts f.fct --save-questions q.qst --save-rules r.rul
    expect_status 0
    expect_1251 f.fct <<'EOF'
температура=холодно,кд=56
настроение=грустное,кд=100
погода=снег,кд=70
напиток=чай,кд=50
напиток=какао,кд=28
EOF
    expect_file q.qst weather-ru.qst
    expect_file r.rul weather-ru.rul
}

# Asking: question or default prompt, admissible values in order, empty lines refused and read
# again, CR LF removed and nothing else, blanks kept, end of input = empty answer.
case_asking() {
    w1251crlf kb.rul <<'EOF'
правило1:если
рост=высокий
то
итог=большой,кд=100.
правило2:если
рост=низкий и
цвет=красный
то
итог=малый,кд=100.
правило3:если
рост=средний
то
итог=средний,кд=100.
EOF
    printf 'рост=Какой рост?\r\n' | w1251 kb.qst

    # An empty line and a CR LF line are refused; three blanks are an answer.
    printf '\n\r\n   \n' >answers
    input=answers run kb.rul kb.qst -g рост -e
    expect_status 0
    expect_out <<'EOF'
    (100%)
Поиск значения для "рост"
Отыскание значения для "рост" невозможно. Запрос у пользователя
Пользователь ответил "   "
+++++++++++++++++++++++++++++
Конечный результат:
рост
    (100%)
EOF
    expect_err <<'EOF'
Какой рост?
высокий
низкий
средний
Требуется выбрать/ввести значение
Требуется выбрать/ввести значение
EOF

    # Blanks around an answer stay, so " низкий" is not низкий; the default prompt for цвет;
    # end of input gives the empty answer (and no refusal).
    printf ' низкий\r\n' >answers
    input=answers run kb.rul kb.qst -g итог -e
    expect_status 0
    expect_out <<'EOF'
Поиск значения для "итог"
В базе фактов "итог" не содержится
Найдено правило отыскания значения для "итог"
Поиск значения для "рост"
Отыскание значения для "рост" невозможно. Запрос у пользователя
Пользователь ответил " низкий"
Найденное правило не подходит для отыскания значения объекта "итог"
Найдено правило отыскания значения для "итог"
Поиск значения для "рост"
Найденное правило не подходит для отыскания значения объекта "итог"
Найдено правило отыскания значения для "итог"
Поиск значения для "рост"
Найденное правило не подходит для отыскания значения объекта "итог"
Отыскание значения для "итог" невозможно. Запрос у пользователя
Пользователь ответил ""
+++++++++++++++++++++++++++++
Конечный результат:
итог
EOF
    expect_err <<'EOF'
Какой рост?
высокий
низкий
средний
Введите значение для итог
EOF

    # A CR that does not stand before the LF belongs to the answer; the last line needs no LF;
    # an empty line and then the end of input gives the empty answer after one refusal.
    printf 'низкий\n\rкрасный\r\r\n' >answers
    input=answers run kb.rul -g итог --save-facts f.fct
    expect_status 0
    expect_out </dev/null
    printf 'рост=низкий,кд=100\r\nцвет=\rкрасный\r,кд=100\r\n' | iconv -f UTF-8 -t CP1251 |
        same f.fct f.fct
    printf 'средний' >answers
    input=answers run kb.rul -g итог
    expect_out <<'EOF'
средний (100%)
EOF
    printf '\n' >answers
    input=answers run -g x -e
    expect_status 0
    expect_err <<'EOF'
Введите значение для x
Требуется выбрать/ввести значение
EOF
    expect_out <<'EOF'
Поиск значения для "x"
В базе фактов "x" не содержится
Отыскание значения для "x" невозможно. Запрос у пользователя
Пользователь ответил ""
+++++++++++++++++++++++++++++
Конечный результат:
x
EOF
}

# Where answers come from: standard input until an -a item; each -a switches to its file from
# there on; the first answers file also serves the goals before it.
case_answer_sources() {
    printf 'из-файла-1\nещё-из-1\n' >a1
    printf 'из-файла-2\n' >a2
    printf 'с-ввода\n' >typed
    input=typed run -g x -a a1 -g y -a a2 -g z
    expect_status 0
    expect_out <<'EOF'
из-файла-1 (100%)
ещё-из-1 (100%)
из-файла-2 (100%)
EOF
    input=typed run -g x -g y
    expect_out <<'EOF'
с-ввода (100%)
EOF
    # A missing answers file is an error at its item (or at the first question before it).
    input=typed run -g x -a missing -g y
    expect_status 1
    expect_out </dev/null
    expect_err <<'EOF'
Введите значение для x
File not found.
EOF
    input=typed run -a a1 -g x -a missing -g y
    expect_status 1
    expect_out <<'EOF'
из-файла-1 (100%)
EOF
    expect_err <<'EOF'
Введите значение для x
File not found.
EOF
}

# Errors: the text and a full stop on standard error, status 1, the remaining items not carried
# out, what earlier items did stays done.
case_errors() {
    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\n' >answers.txt
    run weather.rul --save-rules saved.rul missing.fct --save-rules never.rul
    expect_status 1
    expect_out </dev/null
    expect_err <<'EOF'
File not found.
EOF
    expect_file saved.rul weather.rul
    expect_absent never.rul

    # A certainty that does not convert: the facts before it stay.
    printf 'a=b,кд=10\r\nx=y,кд=1о\r\nc=d,кд=20\r\n' | w1251 bad.fct
    run bad.fct --save-facts never.fct
    expect_status 1
    expect_err <<'EOF'
'1о' is not a valid integer value.
EOF
    expect_absent never.fct
    printf 'правило1:если\r\nто\r\nx=a,кд=abc.\r\n' | w1251 bad.rul
    run bad.rul
    expect_status 1
    expect_err <<'EOF'
'abc' is not a valid integer value.
EOF

    # Output printed before the error stays; the explanation file cannot be created.
    run weather.rul weather.fct -a answers.txt -g drink -l nodir/out.log -e
    expect_status 1
    expect_out <<'EOF'
tea (50%)
cocoa (28%)
EOF
    expect_err <<'EOF'
Введите значение для mood
sad
Cannot create file nodir/out.log.
EOF
    # Saving into a missing folder, loading a folder.
    run weather.rul --save-facts nodir/f.fct
    expect_status 1
    expect_err <<'EOF'
Invalid filename.
EOF
    mkdir folder.rul
    run folder.rul
    expect_status 1
    expect_err <<'EOF'
File access denied.
EOF
    # Standard output that cannot be written is a failure.
    "$bin" -g x -e </dev/null >/dev/full 2>err
    status=$?
    expect_status 1
    expect_err <<'EOF'
Введите значение для x
Disk full.
EOF
    # A closed standard input is the end of input: the empty answer.
    "$bin" -g x <&- >out 2>err
    status=$?
    expect_status 0
    expect_out </dev/null
    expect_err <<'EOF'
Введите значение для x
EOF
}

# Usage errors: a message and the short usage on standard error, status 2, nothing carried out.
case_usage() {
    cp "$data"/weather.rul .
    local short='Использование: kbconsult [ЭЛЕМЕНТ]...
Справка: kbconsult --help'
    while IFS='|' read -r message args; do
        # shellcheck disable=SC2086
        run weather.rul --save-rules s.rul $args
        expect_status 2
        expect_out </dev/null
        printf 'kbconsult: %s\n%s\n' "$message" "$short" | expect_err
        expect_absent s.rul
    done <<'EOF'
неизвестный параметр "-x"|-x
неизвестный параметр "--goal=drink"|--goal=drink
неизвестный параметр "-"|-
неизвестный параметр "-ge"|-ge
параметру "-g" не хватает значения|-g
параметру "--save-facts" не хватает значения|--save-facts
неизвестный вид файла "kb.txt": ожидается расширение .rul, .fct или .qst|kb.txt
неизвестный вид файла "kb": ожидается расширение .rul, .fct или .qst|kb
неизвестный вид файла "dir.rul/kb": ожидается расширение .rul, .fct или .qst|dir.rul/kb
EOF
    run weather.rul ''
    expect_status 2
    printf 'kbconsult: неизвестный вид файла "": ожидается расширение .rul, .fct или .qst\n%s\n' \
        "$short" | expect_err

    # An option's argument is the next word, whatever it holds.
    printf 'ответ\n' >typed
    input=typed run -g -h
    expect_status 0
    expect_out <<'EOF'
ответ (100%)
EOF
    expect_err <<'EOF'
Введите значение для -h
EOF

    # Extensions are compared without regard to case; -r/-f/-q take any name.
    cp weather.rul W.RuL
    cp "$data"/weather.fct x.FcT
    printf 'mood=Настроение?\r\n' | w1251 x.qSt
    run W.RuL x.FcT x.qSt --save-rules s.rul --save-facts s.fct --save-questions s.qst
    expect_status 0
    same s.rul s.rul <weather.rul
    same s.fct s.fct <x.FcT
    same s.qst s.qst <x.qSt
    cp weather.rul rules.txt
    cp x.FcT facts
    cp x.qSt questions.rul
    printf 'sad\n' >answers
    run -r rules.txt -f facts -q questions.rul -a answers -g drink
    expect_status 0
    expect_out <<'EOF'
tea (50%)
cocoa (28%)
EOF
    expect_err <<'EOF'
Настроение?
sad
EOF

    # Help: the usage on standard output, status 0, nothing carried out.
    for h in -h --help; do
        run weather.rul --save-rules s2.rul "$h" -x
        expect_status 0
        expect_err </dev/null
        expect_absent s2.rul
        head -1 out >heading
        same "usage heading" heading <<'EOF'
Использование: kbconsult [ЭЛЕМЕНТ]...
EOF
        grep -q -- '--save-questions ФАЙЛ' out || fail "$h: the usage lacks --save-questions"
        grep -q 'kbconsult weather.rul weather.fct -g drink -a answers.txt' out ||
            fail "$h: the usage lacks its example"
    done
}

# An empty goal: the message, status 1, the remaining items not carried out; earlier output
# stays.
case_empty_goal() {
    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\n' >answers.txt
    run weather.rul weather.fct -a answers.txt -g drink -g '' --save-facts f.fct
    expect_status 1
    expect_out <<'EOF'
tea (50%)
cocoa (28%)
EOF
    expect_err <<'EOF'
Введите значение для mood
sad
Требуется ввести цель
EOF
    expect_absent f.fct
    # A goal that ends with no value prints nothing; a leading blank makes another object.
    run -g ' drink' -e
    expect_status 0
    expect_out <<'EOF'
Поиск значения для " drink"
В базе фактов " drink" не содержится
Отыскание значения для " drink" невозможно. Запрос у пользователя
Пользователь ответил ""
+++++++++++++++++++++++++++++
Конечный результат:
 drink
EOF
}

# UTF-8 <-> Windows-1251 on the terminal side: a character outside the code page and invalid
# UTF-8 become "?" (never byte 1A); Windows-1251 texts print as UTF-8; files and paths are
# never converted.
case_encoding() {
    printf 'ответ✓ №1 \xff\xfe end\n' >typed
    input=typed run -g 'цель✓' --save-facts f.fct -e
    expect_status 0
    expect_out <<'EOF'
ответ? №1 ?? end (100%)
Поиск значения для "цель?"
В базе фактов "цель?" не содержится
Отыскание значения для "цель?" невозможно. Запрос у пользователя
Пользователь ответил "ответ? №1 ?? end"
+++++++++++++++++++++++++++++
Конечный результат:
цель?
ответ? №1 ?? end (100%)
EOF
    expect_err <<'EOF'
Введите значение для цель?
EOF
    printf 'цель?=ответ? №1 ?? end,кд=100\r\n' | iconv -f UTF-8 -t CP1251 | same f.fct f.fct
    grep -q $'\x1a' f.fct && fail "byte 1A in f.fct"
    # Overlong forms are invalid too: C0 9A must not give byte 1A, which ends a file.
    printf 'a\xc0\x9ab\xe0\x80\x80c\n' >typed
    input=typed run -g x --save-facts f.fct
    expect_out <<'EOF'
a?b?c (100%)
EOF
    printf 'x=a?b?c,кд=100\r\n' | iconv -f UTF-8 -t CP1251 | same f.fct f.fct

    # Every byte of a knowledge-base file has a character: 80..FF (98 included) print as UTF-8
    # and are saved back unchanged.
    printf 'x=\x80\x98\xa0\xb9\xc0\xff,\xea\xe4=5\r\n' >all.fct
    run all.fct -g x --save-facts back.fct
    expect_status 0
    printf 'Ђ\xc2\x98\xc2\xa0№Ая (5%%)\n' | expect_out
    same back.fct back.fct <all.fct

    # A path is passed as given, not converted (here a name that is not UTF-8).
    cp all.fct $'\xe4\xe0\xed\xed\xfb\x2e\x66\x63\x74'
    run $'\xe4\xe0\xed\xed\xfb\x2e\x66\x63\x74' --save-facts $'\xe2\xfb\xf5\xee\xe4'
    expect_status 0
    same copy $'\xe2\xfb\xf5\xee\xe4' <all.fct
}

# -l: the explanation as it stands now, in Windows-1251 with CR LF; 0 bytes for an empty log;
# the name is used as given (no extension appended); an existing file is replaced.
case_log_file() {
    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\n' >answers.txt
    run -l empty.log weather.rul -l trace
    expect_status 0
    expect_out </dev/null
    same empty.log empty.log </dev/null
    same trace trace </dev/null
    expect_absent trace.log
    printf 'old content\r\n' >out.log
    run weather.rul weather.fct -a answers.txt -l before.log -g drink -l out.log --clear-facts \
        -g weather -l after.log
    expect_status 0
    same before.log before.log </dev/null
    expect_file out.log weather.log
    expect_1251 after.log <<'EOF'
Поиск значения для "weather"
Отыскание значения для "weather" невозможно. Запрос у пользователя
Пользователь ответил ""
+++++++++++++++++++++++++++++
Конечный результат:
weather
EOF
}

# --save-*: each whole table now; round trips are byte-exact; --clear-facts clears values only.
case_saves() {
    cp "$data"/weather-ru.* .
    run weather-ru.rul weather-ru.fct weather-ru.qst --save-rules r --save-facts f \
        --save-questions q
    expect_status 0
    expect_out </dev/null
    expect_err </dev/null
    expect_file r weather-ru.rul
    expect_file f weather-ru.fct
    expect_file q weather-ru.qst
    # Empty tables give 0-byte files; saving replaces what the file held.
    printf 'old\r\n' >r
    run --save-rules r --save-facts f --save-questions q
    expect_status 0
    for x in r f q; do same "$x" "$x" </dev/null; done
    # After --clear-facts the facts file is empty but questions and rules stay; the next
    # consultation asks for погода again.
    printf 'дождь\n' >answers
    run weather-ru.rul weather-ru.fct weather-ru.qst --clear-facts --save-facts f \
        --save-questions q -a answers -g напиток
    expect_status 0
    same f f </dev/null
    expect_file q weather-ru.qst
    expect_out </dev/null
    expect_err <<'EOF'
Какая сейчас погода?
снег
Введите значение для температура
холодно
Введите значение для напиток
EOF
}

if ! declare -F "case_$case_name" >/dev/null; then
    echo "no such case: $case_name" >&2
    exit 2
fi
"case_$case_name"
if [ "$failures" -gt 0 ]; then
    echo "$case_name: $failures check(s) failed" >&2
    exit 1
fi
echo "$case_name: passed"
