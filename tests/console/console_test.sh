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

# shellcheck source=case_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/case_common.sh"

# shellcheck source=golden_common.sh
. "$(dirname "${BASH_SOURCE[0]}")/golden_common.sh"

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
предупреждение: ответы кончились: на вопрос об объекте «итог» дан пустой ответ.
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
предупреждение: цель «x» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для x
Требуется выбрать/ввести значение
предупреждение: ответы кончились: на вопрос об объекте «x» дан пустой ответ.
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
предупреждение: цель «x» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для x
missing: File not found.
EOF
    input=typed run -a a1 -g x -a missing -g y
    expect_status 1
    expect_out <<'EOF'
из-файла-1 (100%)
EOF
    expect_err <<'EOF'
предупреждение: цель «x» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для x
missing: File not found.
EOF
}

# --new-consultation forgets the answers and what consultations derived, keeps the facts read:
# the next goal is asked again, and goes and logs as on the same files loaded afresh; the answers
# file goes on where it was.
case_new_consultation() {
    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\nhappy\n' >two
    printf 'happy\n' >one
    run weather.rul weather.fct -a two -g drink -g drink --new-consultation -g drink -l anew.log
    expect_status 0
    [ "$(grep -c '^Введите значение для mood$' err)" = 2 ] ||
        fail "not asked again after --new-consultation"
    cp out anew.out
    run weather.rul weather.fct -a one -g drink -l fresh.log
    expect_status 0
    cmp -s anew.log fresh.log || fail "the log differs from the fresh base's"
    tail -n "$(wc -l <out)" anew.out >anew.tail
    cmp -s anew.tail out || fail "the result differs from the fresh base's"
}

# An answers file tells what will go wrong with it: its first line that is not UTF-8 (a file
# saved in Windows-1251: the answer's letters become "?"), and the answers left unused once no
# more will be taken from it (another -a item, the end of the run; empty lines are no answers).
case_answers_warnings() {
    cp "$data"/weather-ru.* .
    printf 'грустное\n' | w1251 ответы-1251.txt
    run weather-ru.rul weather-ru.fct weather-ru.qst -g напиток -a ответы-1251.txt
    expect_status 0
    expect_out <<'EOF'
чай (50%)
EOF
    expect_err <<'EOF'
Какое у вас настроение?
  грустное
предупреждение: ответы-1251.txt:1: файл ответов записан не в UTF-8 (видимо, в Windows-1251): русские буквы ответов станут знаками «?» и не совпадут ни с одним значением. Сохраните файл ответов в кодировке UTF-8.
EOF

    # Only the first line that is not UTF-8 is named; a line left unused is shown as read.
    printf 'правило1:если\nа=1 и\nб=2\nто\nитог=да,кд=100.\n' | w1251 kb.rul
    { printf '1\n'; printf 'два\nнет\nещё\n' | iconv -f UTF-8 -t CP1251; } >mixed
    run kb.rul -g итог -a mixed
    expect_status 0
    expect_out <<'EOF'
??? (100%)
EOF
    expect_err <<'EOF'
Введите значение для а
  1
Введите значение для б
  2
предупреждение: mixed:2: файл ответов записан не в UTF-8 (видимо, в Windows-1251): русские буквы ответов станут знаками «?» и не совпадут ни с одним значением. Сохраните файл ответов в кодировке UTF-8.
Введите значение для итог
предупреждение: mixed:4: не использовано ответов: 1, первый из них — «???»: вопросов было меньше, чем ответов в файле. Проверьте, тот ли это файл ответов.
EOF

    # Left over at the end of the run, after the last result: counted without the empty lines,
    # from the first one unused; a file whose later lines are all empty is used up.
    printf 'грустное\n\n\nлишний\n\nещё\n' >a1
    printf 'грустное\n\n\r\n' >a2
    run weather-ru.rul weather-ru.fct weather-ru.qst -g напиток -a a1
    expect_status 0
    expect_out <<'EOF'
чай (50%)
какао (28%)
EOF
    expect_err <<'EOF'
Какое у вас настроение?
  грустное
предупреждение: a1:4: не использовано ответов: 2, первый из них — «лишний»: вопросов было меньше, чем ответов в файле. Проверьте, тот ли это файл ответов.
EOF
    run weather-ru.rul weather-ru.fct weather-ru.qst -g напиток -a a2
    expect_status 0
    expect_err <<'EOF'
Какое у вас настроение?
  грустное
EOF

    # Left over in a file that another -a item replaces: said at that item, once the new file
    # is open; the first answers file serves the goals before it and is warned of only then.
    printf 'да\n' >b
    run weather-ru.rul weather-ru.fct weather-ru.qst -g напиток -a a1 -g x -a b -g y
    expect_status 0
    expect_out <<'EOF'
чай (50%)
какао (28%)
лишний (100%)
да (100%)
EOF
    expect_err <<'EOF'
Какое у вас настроение?
  грустное
предупреждение: цель «x» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для x
Требуется выбрать/ввести значение
Требуется выбрать/ввести значение
предупреждение: a1:6: не использовано ответов: 1, первый из них — «ещё»: вопросов было меньше, чем ответов в файле. Проверьте, тот ли это файл ответов.
предупреждение: цель «y» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Возможно, имелось в виду «x».
Введите значение для y
EOF
    # An answers file never asked from is left over whole; a run that stops on an error says
    # nothing of it.
    run weather-ru.rul -a a1
    expect_status 0
    expect_err <<'EOF'
предупреждение: a1:1: не использовано ответов: 3, первый из них — «грустное»: вопросов было меньше, чем ответов в файле. Проверьте, тот ли это файл ответов.
EOF
    run weather-ru.rul -a a1 -g ''
    expect_status 1
    expect_err <<'EOF'
Требуется ввести цель
EOF
    # A pipe is not read to its end: it might keep the run waiting.
    run weather-ru.rul weather-ru.fct weather-ru.qst -g напиток -a <(printf 'грустное\nлишний\n')
    expect_status 0
    expect_err <<'EOF'
Какое у вас настроение?
  грустное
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
missing.fct: File not found.
EOF
    expect_file saved.rul weather.rul
    expect_absent never.rul

    # A certainty that does not convert: the facts before it stay.
    printf 'a=b,кд=10\r\nx=y,кд=1о\r\nc=d,кд=20\r\n' | w1251 bad.fct
    run bad.fct --save-facts never.fct
    expect_status 1
    expect_err <<'EOF'
bad.fct:2: '1о' is not a valid integer value.
EOF
    expect_absent never.fct
    printf 'правило1:если\r\nто\r\nx=a,кд=abc.\r\n' | w1251 bad.rul
    run bad.rul
    expect_status 1
    expect_err <<'EOF'
bad.rul:3: 'abc' is not a valid integer value.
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
nodir/f.fct: Invalid filename.
EOF
    mkdir folder.rul
    run folder.rul
    expect_status 1
    expect_err <<'EOF'
folder.rul: File access denied.
EOF
    # Standard output that cannot be written is a failure.
    "$bin" -g x -e </dev/null >/dev/full 2>err
    status=$?
    expect_status 1
    expect_err <<'EOF'
предупреждение: цель «x» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для x
предупреждение: ответы кончились: на вопрос об объекте «x» дан пустой ответ.
Disk full.
EOF
    # A closed standard input is the end of input: the empty answer.
    "$bin" -g x <&- >out 2>err
    status=$?
    expect_status 0
    expect_out </dev/null
    expect_err <<'EOF'
предупреждение: цель «x» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для x
предупреждение: ответы кончились: на вопрос об объекте «x» дан пустой ответ.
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
предупреждение: цель «-h» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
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
        for item in '--save-questions ФАЙЛ' '--check ' '--needs ЦЕЛЬ' '--how '; do
            grep -q -- "  $item" out || fail "$h: the usage lacks $item"
        done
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
предупреждение: цель «цель?» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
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
предупреждение: ответы кончились: на вопрос об объекте «температура» дан пустой ответ.
Введите значение для напиток
предупреждение: ответы кончились: на вопрос об объекте «напиток» дан пустой ответ.
EOF
}

# --check: the findings on standard output, one per line, by file and line, as
# "FILE:LINE: предупреждение: ..." or "... замечание: ..."; status 3 when a warning was found and
# every item was carried out (the items after it still are); notes alone leave status 0.
case_check() {
    w1251 m.rul <<'EOF'
правило1:если
небо=тучи
ветер=сильный
то
осадки=дождь,кд=80.
это не правило
правило2:если
осадки=дожь
то
зонт=нужен,кд=300.
правило3:если
осадки=дождь
то
зонт=нужен,кд=90.
правило4:если
осадки=дождь и
небо=тучи
то
зонт=нужен,кд=50.
правило3:если
осадки=дождь
то
зонт=нужен,кд=90.
правило6:если
а=1
то
б=1,кд=100.
правило7:если
б=1
то
а=1,кд=100.
правило8:если
погода
то
итог=есть.
правило9:если
небо=ясно
то
EOF
    printf 'небо=тучи,кд=300\nосадки=снег\nлишнее=да,кд=50\nбез равенства\n' | w1251 m.fct
    printf 'ветер=Какой ветер?\nопечатка=Вопрос?\nвопрос без равенства\n' | w1251 m.qst
    run m.rul m.fct m.qst --check --save-rules s.rul
    expect_status 3
    expect_err </dev/null
    expect_out <<'EOF'
m.fct:1: предупреждение: уверенность 300 вне пределов 0..100: в факт попадёт 44. Укажите уверенность от 0 до 100.
m.fct:2: предупреждение: факт «осадки=снег» задан для объекта, который выводят правила: пока факт стоит, правила для «осадки» не запускаются. Удалите факт или эти правила.
m.fct:3: предупреждение: факт «лишнее=да» не нужен ни одному правилу: объект «лишнее» не встречается в правилах. Проверьте, нет ли в имени опечатки.
m.fct:4: предупреждение: строка «без равенства» без «=» пропускается. Факт записывается как «объект=значение,кд=уверенность».
m.qst:1: предупреждение: вопрос об объекте «ветер» не нужен ни одному правилу: объект не встречается в правилах. Проверьте, нет ли в имени опечатки.
m.qst:2: предупреждение: вопрос об объекте «опечатка» не нужен ни одному правилу: объект не встречается в правилах. Проверьте, нет ли в имени опечатки.
m.qst:3: предупреждение: в строке вопроса нет «=»: вопрос достанется объекту с пустым именем. Запишите «объект=текст вопроса».
m.rul:3: предупреждение: строка «ветер=сильный» не читается: посылка перед ней не кончается на « и», поэтому считается последней, а строка после последней посылки пропускается (там ожидается «то»). Допишите « и» в конец предыдущей посылки или поставьте «то».
m.rul:4: предупреждение: строка «то» прочитана как заключение: строка перед ней стоит сразу после последней посылки и потому не читается. Уберите лишнюю строку перед «то».
m.rul:6: предупреждение: строка «это не правило» стоит вне правила и пропускается. Правило начинается строкой «правило<имя>:если».
m.rul:8: предупреждение: посылка «осадки=дожь» никогда не выполнится: ни одно правило не даёт объекту «осадки» значение «дожь», и такого факта нет. Возможно, имелось в виду «дождь».
m.rul:10: предупреждение: уверенность 300 вне пределов 0..100: в факт попадёт 44 (при полной уверенности посылок). Укажите уверенность от 0 до 100.
m.rul:10: замечание: объект «зонт» выводят правила, но он не проверяется ни в одной посылке: вероятно, это цель консультации, и вопроса для него нет: «Введите значение для зонт» спросят, только если не сработает ни одно его правило. Чтобы спросить понятнее, добавьте вопрос.
m.rul:15: замечание: посылки «правило4» включают все посылки «правило3» (m.rul:11), а заключения у них те же, но у «зонт=нужен» уверенность 50 у первого и 90 у второго. Когда сработает первое, сработает и второе, если до него дойдёт поиск (он идёт, пока уверенности значений объекта в сумме меньше 100), и уверенности сложатся: из 50 и 90 выйдет 95 (при полной уверенности посылок). Если так и задумано, ничего делать не нужно; если нет, удалите лишнее правило или измените его заключения.
m.rul:20: предупреждение: то же имя «правило3» носит и «правило3» (m.rul:11): правила с одним именем не различить при правке и удалении. Дайте правилам разные имена.
m.rul:20: предупреждение: «правило3» повторяет «правило3» (m.rul:11): те же посылки и заключения, сработают оба, и уверенность заключения усилится дважды. Удалите одно из них.
m.rul:27: предупреждение: объект «б» выводят правила, но вопроса для него нет: если ни одно его правило не сработает, пользователя спросят «Введите значение для б», и ответ решит дело. Добавьте вопрос, который спросит об этом словами пользователя. Правило без посылок значения по умолчанию не даст: оно сработает, если до него дойдёт поиск, и добавит своё значение к тем, что дали правила выше него.
m.rul:28: предупреждение: правила образуют круг (стрелка ведёт от объекта к тому, что нужно для его вывода): «а» -> «б» -> «а» («правило7», «правило6»). Когда поиск доходит до объекта, который уже ищется, его значения ещё нет, и посылка не выполняется. Разорвите круг.
m.rul:31: предупреждение: объект «а» выводят правила, но вопроса для него нет: если ни одно его правило не сработает, пользователя спросят «Введите значение для а», и ответ решит дело. Добавьте вопрос, который спросит об этом словами пользователя. Правило без посылок значения по умолчанию не даст: оно сработает, если до него дойдёт поиск, и добавит своё значение к тем, что дали правила выше него.
m.rul:33: предупреждение: в посылке «погода» нет «=»: она никогда не выполнится, и правило не сработает. Запишите посылку как «объект=значение».
m.rul:35: замечание: у заключения «итог=есть.» не указана уверенность: берётся 100.
m.rul:35: замечание: объект «итог» выводят правила, но он не проверяется ни в одной посылке: вероятно, это цель консультации, и вопроса для него нет: «Введите значение для итог» спросят, только если не сработает ни одно его правило. Чтобы спросить понятнее, добавьте вопрос.
m.rul:36: предупреждение: «правило9»: нет заключений, правило ничего не даёт. Допишите заключения после «то» или удалите правило.
m.rul:38: предупреждение: файл кончился посреди правила: у последнего правила нет «то», заключений или точки в конце последнего заключения. Допишите правило.
EOF
    [ -e s.rul ] || fail "the item after --check was not carried out"

    # Notes alone: status 0. A rule without premises gives a default and is not "included".
    w1251crlf c.rul <<'EOF'
правило1:если
погода=дождь
то
зонт=нужен,кд=90.
правило2:если
погода=ясно
то
зонт=не нужен,кд=80.
правило3:если
то
зонт=не нужен,кд=10.
EOF
    printf 'погода=Какая погода?\r\n' | w1251 c.qst
    run c.rul c.qst --check
    expect_status 0
    expect_out <<'EOF'
c.rul:4: замечание: объект «зонт» выводят правила, но он не проверяется ни в одной посылке: вероятно, это цель консультации.
c.rul:9: замечание: «правило3»: нет посылок, правило срабатывает всякий раз, когда ищется значение «зонт».
EOF
    # After a consultation the values it derived are not facts: the check says what it said
    # before it (also when the facts were cleared first); a fact read from a file still counts.
    printf 'дождь\n' >answers.txt
    printf 'зонт=нужен,кд=50\n' | w1251 z.fct
    for facts in '' 'z.fct --clear-facts'; do
        # shellcheck disable=SC2086
        run c.rul c.qst $facts -g зонт -a answers.txt --check
        expect_status 0
        expect_out <<'EOF'
нужен (90%)
не нужен (10%)
c.rul:4: замечание: объект «зонт» выводят правила, но он не проверяется ни в одной посылке: вероятно, это цель консультации.
c.rul:9: замечание: «правило3»: нет посылок, правило срабатывает всякий раз, когда ищется значение «зонт».
EOF
    done
    run c.rul c.qst z.fct -g зонт --check
    expect_status 3
    expect_out <<'EOF'
нужен (50%)
c.rul:4: замечание: объект «зонт» выводят правила, но он не проверяется ни в одной посылке: вероятно, это цель консультации.
c.rul:9: замечание: «правило3»: нет посылок, правило срабатывает всякий раз, когда ищется значение «зонт».
z.fct:1: предупреждение: факт «зонт=нужен» задан для объекта, который выводят правила: пока факт стоит, правила для «зонт» не запускаются. Удалите факт или эти правила.
EOF

    # A check before the files sees nothing; an error after a warning still gives status 1.
    run --check c.rul missing.qst
    expect_status 1
    expect_out </dev/null
    expect_err <<'EOF'
missing.qst: File not found.
EOF
    run m.rul --check -g ''
    expect_status 1

    # Files in UTF-8: said on standard error when read, and by --check with the line; what else
    # the reading met follows from the encoding and is not listed.
    printf 'правило1:если\nа=б\nто\nв=г,кд=50.\n' >u.rul
    printf '\xef\xbb\xbfправило1:если\nа=б\nто\nв=г,кд=50.\n' >bom.rul
    printf 'x=да\n' >plain.fct
    run u.rul bom.rul plain.fct --check
    expect_status 3
    expect_err <<'EOF'
предупреждение: u.rul:1: файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква прочтётся как два других знака, и имена не совпадут с теми, что вводит пользователь. Сохраните файл в кодировке Windows-1251.
предупреждение: bom.rul:1: файл начинается меткой UTF-8 (BOM) и записан, видимо, в UTF-8, а читается как Windows-1251: первая строка прочтётся с лишними знаками в начале (в файле правил пропадёт первое правило), а русские буквы будут искажены. Сохраните файл в кодировке Windows-1251.
предупреждение: plain.fct:1: файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква прочтётся как два других знака, и имена не совпадут с теми, что вводит пользователь. Сохраните файл в кодировке Windows-1251.
EOF
    expect_out <<'EOF'
bom.rul:1: предупреждение: файл начинается меткой UTF-8 (BOM) и записан, видимо, в UTF-8, а читается как Windows-1251: первая строка прочтётся с лишними знаками в начале (в файле правил пропадёт первое правило), а русские буквы будут искажены. Сохраните файл в кодировке Windows-1251.
plain.fct:1: предупреждение: файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква прочтётся как два других знака, и имена не совпадут с теми, что вводит пользователь. Сохраните файл в кодировке Windows-1251.
plain.fct:1: предупреждение: факт «x=РґР°» не нужен ни одному правилу: объект «x» не встречается в правилах. Проверьте, нет ли в имени опечатки.
u.rul:1: предупреждение: файл записан в кодировке UTF-8, а читается как Windows-1251: каждая русская буква прочтётся как два других знака, и имена не совпадут с теми, что вводит пользователь. Сохраните файл в кодировке Windows-1251.
EOF
    # Windows-1251 text is never taken for UTF-8.
    cp "$data"/weather-ru.* .
    run weather-ru.rul weather-ru.fct weather-ru.qst
    expect_status 0
    expect_err </dev/null
}

# --needs GOAL: what a consultation of GOAL may ask, in the order the search reaches it, with
# the question (or default prompt) and the offered values; nothing is asked or changed.
case_needs() {
    cp "$data"/weather.rul "$data"/weather.fct "$data"/weather-ru.* .
    run weather.rul weather.fct --needs drink --save-facts f.fct
    expect_status 0
    expect_err </dev/null
    expect_out <<'EOF'
drink — спросят, если не сработают его правила: Введите значение для drink
temp — спросят, если не сработают его правила: Введите значение для temp
  cold
mood — спросят: Введите значение для mood
  sad
EOF
    expect_file f.fct weather.fct
    # Without the facts, weather is asked too (and what a fact settles is not).
    run weather-ru.rul weather-ru.qst --needs напиток
    expect_out <<'EOF'
напиток — спросят, если не сработают его правила: Введите значение для напиток
температура — спросят, если не сработают его правила: Введите значение для температура
  холодно
погода — спросят: Какая сейчас погода?
  снег
настроение — спросят: Какое у вас настроение?
  грустное
EOF
    # After a consultation everything it searched is settled; an unknown goal is asked itself.
    printf 'sad\n' >answers
    run weather.rul weather.fct -a answers -g drink --needs drink --needs drnik
    expect_status 0
    expect_out <<'EOF'
tea (50%)
cocoa (28%)
drnik — спросят: Введите значение для drnik
EOF
    run --needs ''
    expect_status 1
    expect_err <<'EOF'
Требуется ввести цель
EOF
}

# Messages: no items, --version, a misspelled goal, answers that run out, saves to what is not
# a regular file.
case_messages() {
    run
    expect_status 2
    expect_out </dev/null
    expect_err <<'EOF'
Использование: kbconsult [ЭЛЕМЕНТ]...
Справка: kbconsult --help
EOF
    run --version -x
    expect_status 0
    expect_err </dev/null
    grep -qE '^kbconsult [0-9]+\.[0-9]+' out || fail "--version printed $(cat out)"
    [ "$(wc -l <out)" -eq 1 ] || fail "--version printed more than one line"

    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\n' >answers
    run weather.rul weather.fct -a answers -g drnik -g drink
    expect_status 0
    expect_out <<'EOF'
sad (100%)
tea (50%)
EOF
    expect_err <<'EOF'
предупреждение: цель «drnik» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
Введите значение для drnik
Введите значение для mood
  sad
предупреждение: ответы кончились: на вопрос об объекте «mood» дан пустой ответ.
EOF
    # A goal that only a fact or a question knows is no misspelling.
    run weather.rul weather.fct -g weather
    expect_err </dev/null

    # Saves to a pipe or a device are written in place; a full device says so with the path.
    run weather.rul --save-rules /dev/stdout
    expect_status 0
    expect_file out weather.rul
    "$bin" weather.rul --save-facts /dev/null --save-rules /dev/full --save-rules never.rul \
        >out 2>err </dev/null
    status=$?
    expect_status 1
    expect_err <<'EOF'
/dev/full: Disk full.
EOF
    expect_absent never.rul
}

# --how: the tree of each value of the last goal (a rule over a rule over a fact, the user's
# answer, a value met again, a chain deeper than the indentation), then the rules about the goal
# that did not fire.
case_how() {
    cp "$data"/weather.rul "$data"/weather.fct .
    printf 'sad\n' >answers.txt
    run weather.rul weather.fct -g drink -a answers.txt --how
    expect_status 0
    expect_out <<'EOF'
tea (50%)
cocoa (28%)
drink=tea (50%)
  правило1: условия 56%, заключение 90% -> 50%
    temp=cold (56%)
      правило3: условия 70%, заключение 80% -> 56%
        weather=snow (70%) — факт
drink=cocoa (28%)
  правило2: условия 56%, заключение 50% -> 28%
    temp=cold (56%) — см. выше
    mood=sad (100%) — ответ пользователя
EOF

    # One value reinforced by two rules, and a rule whose premise fails on a fact.
    w1251 t.rul <<'EOF'
правило1:если
a=1
то
x=да,кд=50.
правило2:если
b=1
то
x=да,кд=40.
правило3:если
a=2
то
x=нет,кд=90.
EOF
    w1251 t.fct <<'EOF'
a=1,кд=100
EOF
    printf '1\n' >answers.txt
    run t.rul t.fct -g x -a answers.txt --how
    expect_status 0
    expect_out <<'EOF'
да (70%)
x=да (70%)
  правило1: условия 100%, заключение 50% -> 50%
    a=1 (100%) — факт
  правило2: условия 100%, заключение 40% -> 40%; 50% и 40% -> 70%
    b=1 (100%) — ответ пользователя
не сработали правила об объекте «x»:
  правило3: не выполнено условие 1: a=2
    a=1 (100%)
EOF

    # A goal left without values: each rule failed on an object that holds nothing. The last
    # consultation is the one explained; a goal settled by a fact is a fact.
    w1251 f.fct <<'EOF'
x=да,кд=20
EOF
    run weather.rul -g drink --how f.fct -g x --how
    expect_status 0
    expect_out <<'EOF'
drink: значений нет
не сработали правила об объекте «drink»:
  правило1: не выполнено условие 1: temp=cold
    temp: значений нет
  правило2: не выполнено условие 1: temp=cold
    temp: значений нет
да (20%)
x=да (20%) — факт
EOF

    # A chain deeper than the indentation goes: from level 18 on, lines stay at the indentation
    # of level 17 and say their level.
    for i in 1 2 3 4 5 6 7 8 9 10; do
        printf 'правило%d:если\no%d=v\nто\no%d=v,кд=100.\n' "$i" "$i" "$((i - 1))"
    done | w1251 chain.rul
    printf 'o10=v,кд=100\n' | w1251 chain.fct
    run chain.rul chain.fct -g o0 --how
    expect_status 0
    expect_out <<'EOF'
v (100%)
o0=v (100%)
  правило1: условия 100%, заключение 100% -> 100%
    o1=v (100%)
      правило2: условия 100%, заключение 100% -> 100%
        o2=v (100%)
          правило3: условия 100%, заключение 100% -> 100%
            o3=v (100%)
              правило4: условия 100%, заключение 100% -> 100%
                o4=v (100%)
                  правило5: условия 100%, заключение 100% -> 100%
                    o5=v (100%)
                      правило6: условия 100%, заключение 100% -> 100%
                        o6=v (100%)
                          правило7: условия 100%, заключение 100% -> 100%
                            o7=v (100%)
                              правило8: условия 100%, заключение 100% -> 100%
                                o8=v (100%)
                                [уровень 18] правило9: условия 100%, заключение 100% -> 100%
                                [уровень 19] o9=v (100%)
                                [уровень 20] правило10: условия 100%, заключение 100% -> 100%
                                [уровень 21] o10=v (100%) — факт
EOF

    # Before any consultation there is nothing to explain: said, not failed.
    run weather.rul --how
    expect_status 0
    expect_out </dev/null
    expect_err <<'EOF'
предупреждение: консультации ещё не было: --how объясняет последнюю консультацию (-g)
EOF
}

# A misspelled goal: the warning names the known object names nearest to it (blanks, case or one
# character apart, up to three), for a consultation and for --needs alike; a name farther off
# gets none.
case_misspelled_goal() {
    w1251 m.rul <<'EOF'
правило1:если
цвет=рыжий
то
кот=есть,кд=90.
правило2:если
цвет=серый
то
кит=есть,кд=80.
правило3:если
кот=есть
то
итог=мяу,кд=100.
EOF
    printf 'цвет=Какого цвета зверь?\nкак=Как дела?\n' | w1251 m.qst
    printf 'есть\n' >answers
    run m.rul m.qst -a answers -g кат
    expect_status 0
    expect_out <<'EOF'
есть (100%)
EOF
    expect_err <<'EOF'
предупреждение: цель «кат» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Возможно, имелось в виду «кот», «кит» или «как».
Введите значение для кат
EOF
    run m.rul m.qst --needs 'И тог'
    expect_status 0
    expect_out <<'EOF'
И тог — спросят: Введите значение для И тог
EOF
    expect_err <<'EOF'
предупреждение: цель «И тог» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Возможно, имелось в виду «итог».
EOF
    run m.rul m.qst --needs собака
    expect_status 0
    expect_err <<'EOF'
предупреждение: цель «собака» не выводит ни одно правило, и нет ни факта, ни вопроса о ней: её значение просто спросят. Проверьте, нет ли в имени опечатки.
EOF
    # A goal the base knows gets no warning, whichever way it is known.
    for goal in итог кот как; do
        run m.rul m.qst --needs "$goal"
        expect_err </dev/null
    done
}

# The pictures: the network around an object and the how picture as DOT on standard output, or
# into the file --graph-out names (laid out for .svg and .png), with the steps set before.
case_graph() {
    local ex="$data/../../../examples" graph="$data/../../graph"
    local walk=("$ex/walk.rul" "$ex/walk.fct" "$ex/walk.qst")
    local short='Использование: kbconsult [ЭЛЕМЕНТ]...
Справка: kbconsult --help'
    while IFS='|' read -r message args; do
        # shellcheck disable=SC2086
        run "${walk[@]}" --graph-out s.dot --graph одежда $args
        expect_status 2
        expect_out </dev/null
        printf 'kbconsult: %s\n%s\n' "$message" "$short" | expect_err
        expect_absent s.dot
    done <<'EOF'
значение параметра "--graph-up" - число шагов от 0 до 99, а не "x"|--graph-up x
значение параметра "--graph-up" - число шагов от 0 до 99, а не "-1"|--graph-up -1
значение параметра "--graph-down" - число шагов от 0 до 99, а не "100"|--graph-down 100
неизвестный вид рисунка "a.txt": ожидается расширение .svg, .png или .dot|--graph-out a.txt
неизвестный вид рисунка "pic": ожидается расширение .svg, .png или .dot|--graph-out pic
неизвестный вид рисунка "a.svg/pic": ожидается расширение .svg, .png или .dot|--graph-out a.svg/pic
параметру "--graph" не хватает значения|--graph
EOF

    # The default steps, then steps set for every later picture; the file only for the next one.
    run "${walk[@]}" --graph одежда
    expect_status 0
    expect_out <"$graph/walk-network.dot"
    expect_err </dev/null
    run "${walk[@]}" --graph-up 1 --graph-down 2 --graph-out T.Dot --graph температура \
        --graph температура
    expect_status 0
    expect_out <"$graph/walk-temperature.dot"
    same T.Dot T.Dot <"$graph/walk-temperature.dot"

    # Laid out: SVG with the nodes' classes, PNG; the extension compared without case.
    run "${walk[@]}" --graph-out a.SVG --graph одежда --graph-out b.png --graph одежда
    expect_status 0
    expect_out </dev/null
    grep -q '<g id="n0" class="node object goal no&#45;question">' a.SVG ||
        fail "a.SVG lacks the centre's classes"
    [ "$(head -c 4 b.png | od -An -c | tr -d ' ')" = '211PNG' ] || fail "b.png is no PNG"

    # An object the base does not know: warned of as a misspelled goal is, drawn alone.
    run "${walk[@]}" --graph одёжа
    expect_status 0
    grep -c ' \[id=' out | grep -qx 1 || fail "the unknown object is not drawn alone"
    expect_err <<'EOF'
предупреждение: объект «одёжа» не встречается в правилах, и нет ни факта, ни вопроса о нём: на рисунке он один. Проверьте, нет ли в имени опечатки.
EOF

    # The how picture: before a consultation said as --how says it; after one, its picture.
    printf 'от 0 до 15\n' >answers.txt
    run "${walk[@]}" --graph-how -g одежда -a answers.txt --graph-out how.dot --graph-how
    expect_status 0
    same how.dot how.dot <"$graph/walk-how.dot"
    expect_err <<'EOF'
предупреждение: консультации ещё не было: --graph-how рисует последнюю консультацию (-g)
Сколько градусов показывает термометр за окном?
  ниже нуля
  от 0 до 15
  выше 15
EOF

    # A file that cannot be written fails the run, after what came before.
    run "${walk[@]}" --graph-out no/such.svg --graph одежда --graph одежда
    expect_status 1
    expect_out </dev/null
    echo 'no/such.svg: Invalid filename.' | expect_err
}

if ! declare -F "case_$case_name" >/dev/null; then
    echo "no such case: $case_name" >&2
    exit 2
fi
"case_$case_name"
finish
