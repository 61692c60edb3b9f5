/*
 * Turns the command line into an ordered list of items, and holds the help texts. ParseArgs walks
 * the words from left to right: a word without a leading "-" is a file to load, any other is
 * looked up in one table of options, which tells whether a value follows and which item to make.
 * Nothing is loaded or run here, so a wrong word late in the line is found before the first item
 * has had any effect. Errors come back as UTF-8 text in the result, and parsing stops at the first
 * one.
 */
#include "app/console_args.h"

#include "kb/text.h"
#include "layout/graphviz.h"
#include "workspace/filekinds.h"

#include <string_view>

namespace console {

namespace {

// One row of the option table. The item kind and file kind are copied into the item as they stand,
// so the three load options differ from one another only in their names and file kind, and so do
// the three save options.
struct Option {
    std::string_view shortName; // empty when the option has only the long form
    std::string_view longName;
    bool takesArg;
    Item::Kind kind;
    // Rows of other kinds leave this at Rules, where it carries no meaning: read it only after
    // looking at the item's kind.
    kb::FileKind file = kb::FileKind::Rules; // of a Load or a Save
};

using File = kb::FileKind;

// The search takes the first row that matches, so a name must not stand in two rows. --help and
// --version are missing because ParseArgs answers them before it looks here. A new row also needs
// its lines in Usage(), which is written by hand.
constexpr Option kOptions[] = {
    {"-r", "--rules", true, Item::Kind::Load, File::Rules},
    {"-f", "--facts", true, Item::Kind::Load, File::Facts},
    {"-q", "--questions", true, Item::Kind::Load, File::Questions},
    {"-g", "--goal", true, Item::Kind::Goal},
    {"-a", "--answers", true, Item::Kind::Answers},
    {"-l", "--log", true, Item::Kind::Log},
    {"-e", "--explain", false, Item::Kind::Explain},
    {"", "--save-rules", true, Item::Kind::Save, File::Rules},
    {"", "--save-facts", true, Item::Kind::Save, File::Facts},
    {"", "--save-questions", true, Item::Kind::Save, File::Questions},
    {"", "--clear-facts", false, Item::Kind::ClearFacts},
    {"", "--new-consultation", false, Item::Kind::NewConsultation},
    {"", "--check", false, Item::Kind::Check},
    {"", "--needs", true, Item::Kind::Needs},
    {"", "--how", false, Item::Kind::How},
    {"", "--publish", true, Item::Kind::Publish},
    {"", "--graph", true, Item::Kind::Graph},
    {"", "--graph-up", true, Item::Kind::GraphUp},
    {"", "--graph-down", true, Item::Kind::GraphDown},
    {"", "--graph-how", false, Item::Kind::GraphHow},
    {"", "--graph-out", true, Item::Kind::GraphOut},
    // The cases of a knowledge base:
    {"", "--test", true, Item::Kind::Test},
    {"", "--junit", true, Item::Kind::JUnit},
    {"", "--save-case", true, Item::Kind::SaveCase},
    {"", "--case-name", true, Item::Kind::CaseName},
};

// Matches whole words only: "--rules=a.rul" and "-ra.rul" are both unknown, as a value has to be
// the next word. The pointer leads into the constant table, so it stays valid for the whole run.
const Option* FindOption(std::string_view word) {
    // An empty short name must not take part in the comparison: an empty word would otherwise
    // match the first row that has only a long form.
    for (const Option& o : kOptions)
        if (word == o.longName || (!o.shortName.empty() && word == o.shortName)) return &o;
    return nullptr;
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The pictures' items: a count of steps is a whole number 0..kMaxSteps, a picture's file a name
// of a kind it can be written as. The usage error, or empty.
constexpr int kMaxSteps = 99;
// Checks an item already built, with word used only to name the option in the message. Items of
// other kinds pass with an empty result.
std::string GraphArgError(std::string_view word, const Item& item) {
    if (item.kind == Item::Kind::GraphUp || item.kind == Item::Kind::GraphDown) {
        // The range is kept by length, not by comparing numbers: one or two digits give 0..99, so
        // "7" and "07" pass while "100", "-1", "+5" and an empty value do not. A later conversion
        // therefore cannot overflow. kMaxSteps appears only in the message, so a new limit needs
        // both places changed.
        const bool digits = !item.arg.empty() && item.arg.size() <= 2 &&
                            item.arg.find_first_not_of("0123456789") == std::string::npos;
        if (!digits)
            return "значение параметра " + Quoted(word) + " - число шагов от 0 до " +
                   std::to_string(kMaxSteps) + ", а не " + Quoted(item.arg);
    }
    if (item.kind == Item::Kind::GraphOut && !layout::PictureFileOf(item.arg))
        return "неизвестный вид рисунка " + Quoted(item.arg) +
               ": ожидается расширение .svg, .png или .dot";
    return {};
}

} // namespace

// The caller should look at help, version and error before using the items: each early return
// leaves the items gathered so far in the result, and a value refused by GraphArgError is already
// among them. With no words after the program's name the result has no items and no error.
Args ParseArgs(int argc, const char* const* argv) {
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Tested at every word in option position, so help wins over items before it, but not over
        // an earlier error, which has already returned. As the value of an option the word is not
        // seen here: "-g --help" sets the goal "--help".
        if (word == "-h" || word == "--help") {
            args.help = true;
            return args;
        }
        if (word == "--version") {
            args.version = true;
            return args;
        }
        if (!word.starts_with("-")) {
            const workspace::FileKindRow* row = workspace::FileKindByName(word);
            if (!row) {
                // The list of extensions is in Windows-1251 while the rest of the message is
                // UTF-8, so it alone is converted.
                args.error = "неизвестный вид файла " + Quoted(word) + ": ожидается расширение " +
                             kb::Cp1251ToUtf8(workspace::ExtensionList());
                return args;
            }
            args.items.push_back({Item::Kind::Load, std::string(word), row->kind});
            continue;
        }
        const Option* o = FindOption(word);
        if (!o) {
            args.error = "неизвестный параметр " + Quoted(word);
            return args;
        }
        std::string arg;
        if (o->takesArg) {
            // With argc 3 and "-g" at i = 2, i + 1 reaches argc and the value is missing.
            if (i + 1 >= argc) {
                args.error = "параметру " + Quoted(word) + " не хватает значения";
                return args;
            }
            // The next word is taken whatever it looks like, even with a leading "-", and moving i
            // keeps the loop from reading it again as an item.
            arg = argv[++i];
        }
        // Repeated options each add an item, so order and number on the command line are kept.
        args.items.push_back({o->kind, std::move(arg), o->file});
        // arg was moved into the item just above, so the check reads the value from there.
        args.error = GraphArgError(word, args.items.back());
        if (!args.error.empty()) return args;
    }
    return args;
}

const char* ShortUsage() {
    return "Использование: kbconsult [ЭЛЕМЕНТ]...\n"
           "Справка: kbconsult --help\n";
}

// A literal with static lifetime, not to be freed. Its numbers are typed by hand: the 17th level
// repeats kIndentedLevels of analysis/report.h and has to follow it.
const char* Usage() {
    return "Использование: kbconsult [ЭЛЕМЕНТ]...\n"
           "Консультация по базе знаний без окон. Элементы выполняются по одному, в заданном\n"
           "порядке, над одной базой знаний, которая вначале пуста.\n"
           "\n"
           "  ФАЙЛ                   загрузить файл по расширению (регистр не важен):\n"
           "                         .rul правила, .fct факты, .qst вопросы\n"
           "  -r, --rules ФАЙЛ       загрузить файл правил\n"
           "  -f, --facts ФАЙЛ       загрузить файл фактов\n"
           "  -q, --questions ФАЙЛ   загрузить файл вопросов\n"
           "  -g, --goal ЦЕЛЬ        провести консультацию и вывести значения цели,\n"
           "                         по строке \"значение (кд%)\"\n"
           "  -a, --answers ФАЙЛ     дальше брать ответы из файла, по строке на вопрос,\n"
           "                         а не со стандартного ввода; первый такой файл\n"
           "                         отвечает и на вопросы целей, заданных до него\n"
           "  -l, --log ФАЙЛ         записать объяснение в файл (формат .log)\n"
           "  -e, --explain          вывести объяснение\n"
           "  --save-rules ФАЙЛ      записать все правила в файл\n"
           "  --save-facts ФАЙЛ      записать все факты в файл\n"
           "  --save-questions ФАЙЛ  записать все вопросы в файл\n"
           "  --clear-facts          удалить все факты\n"
           "  --new-consultation     начать консультации заново: забыть ответы и\n"
           "                         выведенные значения, оставить факты из файлов\n"
           "                         и добавленные вручную\n"
           "  --check                проверить загруженную базу знаний и вывести\n"
           "                         находки, по строке \"ФАЙЛ:СТРОКА: предупреждение:\n"
           "                         текст\" или \"ФАЙЛ:СТРОКА: замечание: текст\"\n"
           "  --needs ЦЕЛЬ           перечислить, о чём может спросить консультация\n"
           "                         ЦЕЛИ, ничего не спрашивая\n"
           "  --how                  показать, как получено каждое значение цели\n"
           "                         последней консультации и какие правила о ней\n"
           "                         не сработали (отступ растёт до 17-го уровня,\n"
           "                         глубже строка начинается с \"[уровень N]\")\n"
           "  --publish ФАЙЛ.html    записать страницу для браузера с загруженной базой\n"
           "                         знаний (файлы, как они прочитаны) и целью последнего -g\n"
           "  --graph ОБЪЕКТ         вывести схему правил вокруг объекта на языке DOT\n"
           "                         программы Graphviz: правила, выводящие объект, и\n"
           "                         объекты их посылок, правила, проверяющие его, и\n"
           "                         объекты их заключений, с находками проверки\n"
           "  --graph-up N           шагов к посылкам на следующих схемах (сначала 2)\n"
           "  --graph-down M         шагов к заключениям на следующих схемах (сначала 1)\n"
           "  --graph-how            вывести схему того, как получены значения цели\n"
           "                         последней консультации (DOT)\n"
           "  --graph-out ФАЙЛ       записать следующую схему только в файл: .svg и .png\n"
           "                         - нарисованную, .dot - текст DOT\n"
           "  --test ФАЙЛ            прогнать примеры из файла (.tst): каждый пример\n"
           "                         начинается с базы, как она загружена, отвечает\n"
           "                         на вопросы из примера и сравнивает результат с\n"
           "                         ожидаемым; по строке на пример, итог и правила\n"
           "                         и вопросы, до которых не дошёл ни один пример\n"
           "  --junit ФАЙЛ           записать итоги всех --test в файл JUnit XML,\n"
           "                         когда выполнены все элементы\n"
           "  --save-case ФАЙЛ       дописать в файл примеров последнюю консультацию:\n"
           "                         её цель, ответы и результат как ожидаемый\n"
           "  --case-name ИМЯ        имя примера, который запишет следующий\n"
           "                         --save-case (без него: цель и дата)\n"
           "  -h, --help             показать эту справку и выйти, ничего не выполняя\n"
           "  --version              показать номер версии и выйти\n"
           "\n"
           "Вопрос и допустимые значения выводятся в стандартный поток ошибок, ответ -\n"
           "одна строка. Пустая строка не принимается; конец ввода - пустой ответ.\n"
           "С терминала можно ответить и командой: ? или почему - зачем вопрос,\n"
           "< или назад - к предыдущему вопросу, не знаю - значение неизвестно.\n"
           "Цель, ответы и весь вывод - в UTF-8; файлы базы знаний и объяснения - в\n"
           "Windows-1251. Символ, которого нет в Windows-1251, и неверная\n"
           "последовательность UTF-8 заменяются на \"?\".\n"
           "\n"
           "Код завершения: 0 - успешно; 1 - ошибка (выполненные элементы остаются\n"
           "выполненными); 2 - неверная командная строка (ничего не выполнено);\n"
           "3 - все элементы выполнены, но --check нашёл предупреждения; 4 - все\n"
           "элементы выполнены, но какой-то пример --test не пройден.\n"
           "\n"
           "Пример (answers.txt содержит строку sad; вопрос и предложенные значения\n"
           "выводятся в поток ошибок, объяснение записывается в out.log):\n"
           "  $ kbconsult weather.rul weather.fct -g drink -a answers.txt -l out.log\n"
           "  Введите значение для mood\n"
           "  sad\n"
           "  tea (50%)\n"
           "  cocoa (28%)\n";
}

} // namespace console
