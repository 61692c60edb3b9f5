// The command line of kbconsult: the items to carry out, in the order given, and the usage.
//
// Parsing only: it opens no file and touches no table, so that a usage error is found before
// any item runs. An option's argument is always the next word, whatever it holds (a goal may
// begin with "-"). Paths are kept exactly as given.
#pragma once

#include "files/filekind.h"

#include <string>
#include <vector>

namespace console {

struct Item {
    enum class Kind {
        Load,            // FILE.rul, FILE.fct, FILE.qst; -r, -f, -q; --rules, --facts, --questions
        Goal,            // -g, --goal
        Answers,         // -a, --answers
        Log,             // -l, --log
        Explain,         // -e, --explain
        Save,            // --save-rules, --save-facts, --save-questions
        ClearFacts,      // --clear-facts
        NewConsultation, // --new-consultation
        Check,           // --check
        Needs,           // --needs
        How,             // --how
        Publish,         // --publish
        Graph,           // --graph OBJECT: the rule network around it
        GraphUp,         // --graph-up N: steps towards the premises of the next pictures
        GraphDown,       // --graph-down M: steps towards the conclusions
        GraphHow,        // --graph-how: the picture of the last consultation
        GraphOut,        // --graph-out FILE: the next picture into FILE only
        // The cases of a knowledge base:
        Test,     // --test
        JUnit,    // --junit
        SaveCase, // --save-case
        CaseName, // --case-name
    };
    Kind kind;
    std::string arg; // the file, goal, object or number (UTF-8, as typed); empty for none
    kb::FileKind file = kb::FileKind::Rules; // the kind of file a Load or a Save is about
};

struct Args {
    std::vector<Item> items;
    bool help = false;    // -h or --help was met (parsing stops there)
    bool version = false; // --version was met (parsing stops there)
    std::string error;    // a usage error (UTF-8), empty when the command line is sound
};

Args ParseArgs(int argc, const char* const* argv);

// The full usage (-h), and the short one that follows a usage error; UTF-8, lines ended by LF.
const char* Usage();
const char* ShortUsage();

} // namespace console
