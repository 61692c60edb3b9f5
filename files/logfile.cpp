#include "files/logfile.h"

#include "files/textfile.h"
#include "inference/engine.h"

namespace kb {

void WriteExplanation(const std::string& path) {
    FileWriter out(path, FileWriter::Texts::Stream);
    for (const std::string& line : ExplanationLog())
        out.WriteLine(line);
    out.Commit();
}

} // namespace kb
