// What the engine asks the user when no rule gives an object a value, and the texts with which
// every front end refuses an empty input.
//
// The engine builds the Question from the object (its name, its question or the default prompt,
// its admissible values) and hands it to the AskValue hook; a front end only shows it and
// returns the answer. Nothing here reads or changes the tables.
#pragma once

#include "kb/text.h"

#include <string>
#include <string_view>
#include <vector>

namespace kb {

struct Question {
    std::string ObjName;
    std::string Prompt; // the object's question, or "Введите значение для {name}"
    std::vector<std::string> Offered; // the admissible values, in order of registration
};

// The prompt for an object without a question of its own.
inline std::string DefaultPrompt(std::string_view name) {
    return "Введите значение для "_w + std::string(name);
}

// The refusal of an empty answer to a Question, and of a consultation without a goal.
inline const std::string& kAnswerRequired = "Требуется выбрать/ввести значение"_w;
inline const std::string& kGoalRequired = "Требуется ввести цель"_w;

} // namespace kb
