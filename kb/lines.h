// How a value, a premise and a conclusion are written in the lines the system shows: the one
// place that formats each of them for the engine's results, the explanation, the rules file and
// the windows. Only the texts; where a line goes is the caller's business.
#pragma once

#include "kb/kb.h"
#include "kb/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kb {

// Ends every premise but a rule's last one, and every conclusion but the last.
inline const std::string& kAnd = " и"_w;

// "{obj}={value}"
inline std::string PairLine(std::string_view obj, std::string_view value) {
    std::string line;
    line.reserve(obj.size() + 1 + value.size());
    line.append(obj).append("=").append(value);
    return line;
}

// "{value} ({cf}%)": a value with its certainty.
inline std::string ValueLine(std::string_view value, std::int32_t cf) {
    return std::string(value) + " (" + IntToStr(cf) + "%)";
}

// "{obj}={value}", followed by " и" unless it is the rule's last premise.
inline std::string PremiseLine(const Prem& p, bool last) {
    return PairLine(p.ObjName.str(), p.Value.str()) + (last ? "" : kAnd);
}

// "{obj}={value} ({cf}%)", followed by " и" unless it is the rule's last conclusion.
inline std::string ConclusionLine(const Con& c, bool last) {
    return PairLine(c.ObjName.str(), ValueLine(c.Value.str(), c.Cf)) + (last ? "" : kAnd);
}

} // namespace kb
