#!/usr/bin/env bash
# Golden tests of the cases of a knowledge base run by kbconsult (--test, --junit, --save-case,
# --case-name): each case runs the real program in a fresh folder on the example bases
# (examples/) and the fixtures of tests/data/cases, and compares standard output, standard error,
# the exit status and the files written, byte for byte.
#
#   cases_test.sh KBCONSULT SOURCE_DIR CASE
set -uo pipefail

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
case_name=$3
examples=$src/examples
data=$src/tests/data/cases

# shellcheck source=case_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/case_common.sh"

# shellcheck source=golden_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/golden_common.sh"
walk() { cp "$examples"/walk.rul "$examples"/walk.fct "$examples"/walk.qst .; }

# ---- cases ----

# The cases of each example pass, status 0; what no case reaches is noted.
case_examples() {
    cp "$examples"/* .
    run walk.rul walk.fct walk.qst --test walk.tst
    expect_status 0
    expect_err </dev/null
    expect_out <<'EOF'
walk.tst:4: пройден: прохладно, дождь обещают
walk.tst:10: пройден: мороз
walk.tst:15: пройден: тепло, дождь обещают
walk.tst:21: пройден: тепло, зонт не нужен
walk.tst:27: пройден: ничего не известно
примеров: 5, пройдено: 5, не пройдено: 0
walk.qst:2: замечание: об объекте «прогноз» не спросил ни один пример
walk.qst:3: замечание: об объекте «зонт» не спросил ни один пример
EOF
    local name
    for name in computer animals; do
        run "$name.rul" "$name.qst" --test "$name.tst"
        expect_status 0
        expect_err </dev/null
        grep -v ': замечание: ' out | grep -v ': пройден: ' >rest
        printf 'примеров: 2, пройдено: 2, не пройдено: 0\n' | same "$name: the summary" rest
        grep -q "^$name.rul:[0-9]*: замечание: «правило[0-9]*» не сработало ни в одном примере$" out ||
            fail "$name: no rule noted as reached by no case"
    done
}

# A failure of each kind, an unanswered question, an unused answer warned of, a case that checks
# nothing; status 4, and 4 wins over the 3 of a --check that warns.
case_planted() {
    walk
    cp "$data"/planted.tst .
    run walk.rul walk.fct walk.qst --test planted.tst
    expect_status 4
    expect_out <<'EOF'
planted.tst:2: пройден: верный
planted.tst:8: НЕ ПРОЙДЕН: не то значение: ожидалось «пальто (50%)», «куртка (40%)»; получено «плащ (50%)», «куртка (40%)»
planted.tst:14: НЕ ПРОЙДЕН: не та уверенность: ожидалось «плащ (60%)», «куртка (40%)»; получено «плащ (50%)», «куртка (40%)»
planted.tst:20: НЕ ПРОЙДЕН: недостаёт значения: ожидалось «плащ», «куртка», «шарф»; получено «плащ (50%)», «куртка (40%)»
planted.tst:27: НЕ ПРОЙДЕН: лишнее значение: ожидалось «плащ»; получено «плащ (50%)», «куртка (40%)»
planted.tst:32: НЕ ПРОЙДЕН: без ответа: спрошено «термометр», а ответа в примере нет
planted.tst:37: пройден: лишний ответ
planted.tst:43: НЕ ПРОЙДЕН: ничего не ждали, а получили: ожидалось ничего; получено «пуховик (90%)»
planted.tst:48: пройден: только записывает (ничего не проверяет)
примеров: 9, пройдено: 3, не пройдено: 6
walk.qst:2: замечание: об объекте «прогноз» не спросил ни один пример
walk.qst:3: замечание: об объекте «зонт» не спросил ни один пример
walk.qst:4: замечание: об объекте «температура» не спросил ни один пример
EOF
    expect_err <<'EOF'
предупреждение: planted.tst:40: ответ об объекте «зонт» не понадобился: пример «лишний ответ» о нём не спросил
EOF

    # Several files, each with its summary; a --check warning after them still gives 4.
    printf 'правило1:если\r\nпогода=дождь\r\nто\r\nзонт\r\n' | iconv -t CP1251 >bad.rul
    cp "$examples"/walk.tst walk-ok.tst
    run walk.rul walk.fct walk.qst --test planted.tst --test walk-ok.tst bad.rul --check
    expect_status 4
    [ "$(grep -c '^примеров: ' out)" -eq 2 ] || fail "not one summary per --test"
    grep -q ': предупреждение: ' out || fail "--check warned of nothing"
    run walk.rul walk.fct walk.qst --test walk-ok.tst bad.rul --check
    expect_status 3
}

# A case with an error runs no case: the file and the line, status 1; a file in UTF-8 is warned
# of before its error; no JUnit file is written.
case_errors() {
    walk
    cp "$data"/syntax.tst .
    run walk.rul walk.fct walk.qst --test syntax.tst --junit j.xml
    expect_status 1
    expect_out </dev/null
    expect_err <<'EOF'
syntax.tst:7: вторая цель примера: цель уже задана в строке 6.
EOF
    [ ! -e j.xml ] || fail "a run stopped by an error wrote the JUnit file"
    while IFS='|' read -r text message; do
        printf '%b' "$text" | w1251crlf bad.tst
        run walk.rul --test bad.tst
        expect_status 1
        expect_out </dev/null
        printf '%s\n' "$message" | expect_err
    done <<'EOF'
цель: одежда|bad.tst:1: строка до первого примера: пример начинается строкой «случай: ИМЯ».
случай: а\nтермометр=1\nслучай: б\nцель: одежда|bad.tst:1: у примера нет цели: нужна строка «цель: ИМЯ».
случай: а\nцель: одежда\nсловечко|bad.tst:3: непонятная строка: ожидается «случай: », «цель: », «факт: », «ожидается: » или ОБЪЕКТ=ЗНАЧЕНИЕ.
случай: а\nцель: одежда\nфакт: прогноз=ясно,кд=много|bad.tst:3: 'много' is not a valid integer value.
случай: а\nцель: одежда\nфакт: прогноз|bad.tst:3: в строке «факт: » нет знака «=»: ожидается «факт: ОБЪЕКТ=ЗНАЧЕНИЕ,кд=КД».
EOF
    printf 'случай: а\nцель: одежда\n' >utf8.tst
    run walk.rul --test utf8.tst
    expect_status 1
    expect_err <<'EOF'
предупреждение: utf8.tst:1: файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква прочтётся как два других знака, и имена не совпадут с теми, что вводит пользователь. Сохраните файл в кодировке Windows-1251.
utf8.tst:1: строка до первого примера: пример начинается строкой «случай: ИМЯ».
EOF
    # LF line ends and byte 1A read as CR LF does.
    printf 'случай: а\nцель: одежда\nтермометр=ниже нуля\nожидается: пуховик\n' | iconv -t CP1251 >lf.tst
    printf '\x1Aостальное не читается\n' >>lf.tst
    run walk.rul walk.fct walk.qst --test lf.tst
    expect_status 0
    [ "$(head -1 out)" = 'lf.tst:1: пройден: а' ] || fail "LF and 1A: $(head -1 out)"
}

# The JUnit file of every --test, read by an XML parser.
case_junit() {
    walk
    cp "$data"/planted.tst "$examples"/walk.tst .
    run --junit j.xml walk.rul walk.fct walk.qst --test planted.tst --test walk.tst
    expect_status 4
    python3 - j.xml <<'EOF' >parsed || fail "the JUnit file does not parse"
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag, root.get("tests"), root.get("failures"))
for suite in root.findall("testsuite"):
    print(suite.get("name"), suite.get("tests"), suite.get("failures"))
    for case in suite.findall("testcase"):
        failure = case.find("failure")
        print(" ", case.get("classname"), case.get("name"), "|",
              "" if failure is None else failure.get("message"))
        assert failure is None or failure.text == failure.get("message")
EOF
    same "the JUnit file" parsed <<'EOF'
testsuites 14 6
planted.tst 9 6
  planted.tst верный | 
  planted.tst не то значение | ожидалось «пальто (50%)», «куртка (40%)»; получено «плащ (50%)», «куртка (40%)»
  planted.tst не та уверенность | ожидалось «плащ (60%)», «куртка (40%)»; получено «плащ (50%)», «куртка (40%)»
  planted.tst недостаёт значения | ожидалось «плащ», «куртка», «шарф»; получено «плащ (50%)», «куртка (40%)»
  planted.tst лишнее значение | ожидалось «плащ»; получено «плащ (50%)», «куртка (40%)»
  planted.tst без ответа | спрошено «термометр», а ответа в примере нет
  planted.tst лишний ответ | 
  planted.tst ничего не ждали, а получили | ожидалось ничего; получено «пуховик (90%)»
  planted.tst только записывает | 
walk.tst 5 0
  walk.tst прохладно, дождь обещают | 
  walk.tst мороз | 
  walk.tst тепло, дождь обещают | 
  walk.tst тепло, зонт не нужен | 
  walk.tst ничего не известно | 
EOF
    # Names XML must escape.
    printf 'случай: <"&\x27>\nцель: одежда\nтермометр=ниже нуля\nожидается: пуховик\n' |
        iconv -t CP1251 >odd.tst
    run walk.rul walk.fct walk.qst --test odd.tst --junit odd.xml
    expect_status 0
    python3 -c 'import sys, xml.etree.ElementTree as ET
print(ET.parse(sys.argv[1]).getroot().find("testsuite/testcase").get("name"))' odd.xml >name ||
        fail "the escaped JUnit file does not parse"
    printf '<"&'"'"'>\n' | same "the escaped name" name
}

# A consultation recorded as a case replays; the default name is the goal and the date; a
# consultation that reused earlier values is warned of; none at all is an error.
case_record() {
    walk
    printf 'от 0 до 15\n' >answers.txt
    run walk.rul walk.fct walk.qst -a answers.txt -g одежда --case-name прохладно --save-case rec.tst \
        --new-consultation -g одежда --save-case rec.tst
    expect_status 0
    iconv -f CP1251 -t UTF-8 rec.tst | tr -d '\r' | sed -E 's/^(случай: одежда), [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}$/\1, ДАТА/' >rec.txt
    same "the recorded cases" rec.txt <<'EOF'
случай: прохладно
цель: одежда
термометр=от 0 до 15
ожидается: плащ (50%)
ожидается: куртка (40%)
случай: одежда, ДАТА
цель: одежда
термометр=
температура=
одежда=
ожидается: ничего
EOF
    run walk.rul walk.fct walk.qst --test rec.tst
    expect_status 0
    expect_err </dev/null
    [ "$(grep -c ': пройден: ' out)" -eq 2 ] || fail "the recorded cases do not both pass"

    run walk.rul walk.fct walk.qst -a answers.txt -g одежда -g одежда --save-case again.tst
    expect_status 0
    grep '^предупреждение: ' err >warned
    same "the reuse warning" warned <<'EOF'
предупреждение: последняя консультация взяла значения, выведенные или полученные в ответ раньше: пример может пройти иначе (--new-consultation перед целью этого избегает)
EOF

    run walk.rul --save-case none.tst
    expect_status 1
    expect_err <<'EOF'
консультации ещё не было: --save-case записывает последнюю консультацию (-g).
EOF
    [ ! -e none.tst ] || fail "--save-case without a consultation wrote a file"
}

# The cases change nothing: the facts saved before and after are the same bytes, certainties
# included, and so are the explanation and the how of the consultation before them; a case starts
# from the base as loaded whatever was consulted before.
case_unchanged() {
    walk
    cp "$examples"/walk.tst .
    printf 'ниже нуля\n' >answers.txt
    run walk.rul walk.fct walk.qst -a answers.txt -g одежда --save-facts before.fct -e --how \
        --test walk.tst --save-facts after.fct -e --how
    expect_status 0
    cmp -s before.fct after.fct || fail "the facts after the run differ from those before"
    # The output: the result, the explanation and the how; the run's lines; the same two again.
    sed '/^walk.tst:4: /,$d' out | sed 1d >before
    sed -n '/^walk.qst:3: /,$p' out | sed 1d >after
    grep -q '^одежда=пуховик (90%)$' before || fail "no how before the run"
    same "the explanation and the how after the run" after <before
}

# A rule no case reaches is named at its header line.
case_coverage() {
    walk
    printf 'случай: мороз\nцель: одежда\nтермометр=ниже нуля\nожидается: пуховик (90%%)\n' |
        w1251crlf one.tst
    run walk.rul walk.fct walk.qst --test one.tst
    expect_status 0
    expect_out <<'EOF'
one.tst:1: пройден: мороз
примеров: 1, пройдено: 1, не пройдено: 0
walk.rul:1: замечание: «правило1» не сработало ни в одном примере
walk.rul:9: замечание: «правило3» не сработало ни в одном примере
walk.rul:13: замечание: «правило4» не сработало ни в одном примере
walk.rul:21: замечание: «правило6» не сработало ни в одном примере
walk.rul:26: замечание: «правило7» не сработало ни в одном примере
walk.rul:30: замечание: «правило8» не сработало ни в одном примере
walk.rul:35: замечание: «правило9» не сработало ни в одном примере
walk.qst:2: замечание: об объекте «прогноз» не спросил ни один пример
walk.qst:3: замечание: об объекте «зонт» не спросил ни один пример
walk.qst:4: замечание: об объекте «температура» не спросил ни один пример
EOF
}

if ! declare -F "case_$case_name" >/dev/null; then
    echo "no such case: $case_name" >&2
    exit 2
fi
"case_$case_name"
finish
