/*
 * Writes the explanation through FileWriter, whose Stream mode selects the error texts; Commit
 * completes the file.
 */
#include "files/logfile.h"

#include "files/textfile.h"

namespace kb {

void WriteExplanation(const std::string& path, const ExplanationLines& lines) {
    FileWriter out(path, FileWriter::Texts::Stream);
    for (std::size_t k = 0; k < lines.size(); ++k)
        out.WriteLine(lines[k]);
    out.Commit();
}

} // namespace kb
