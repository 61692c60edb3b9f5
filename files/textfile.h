// Text files of the knowledge base, at the byte level: the one line reader, the one atomic
// writer and the one mapping from an operating-system error to the user's message.
//
// Lines: LF ends a line (a CR before it, or anywhere else, is dropped); byte 1A ends the file;
// the last line may lack its end; lines have no length limit. Writers end every line with CR LF.
//
// A save never destroys the old file: the writer writes a temporary file beside the target and
// renames it over the target only when everything is written. What is not a regular file (a
// pipe, a terminal, a device) is written in place. It knows nothing of the formats.
#pragma once

#include "kb/hugemem.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kb {

// The user's message for an operating-system error on path: "File not found", "Invalid filename",
// "Too many open files", "File access denied", "Disk full", or "I/O error {errno}".
// ThrowIoError raises it as a KbError whose place is path (KbError::Path).
std::string IoErrorText(int err, const std::string& path);
[[noreturn]] void ThrowIoError(int err, const std::string& path);

class LineReader {
  public:
    // Opens an existing regular file; raises the I/O error otherwise (a folder, a FIFO or a
    // device is refused before anything is read).
    explicit LineReader(const std::string& path);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // True when no line is left.
    bool AtEnd();
    // Reads the next line into line; false at the end of the file.
    bool ReadLine(std::string& line);

  private:
    bool Fill(); // more bytes into the buffer; false at the end of the file
    int fd_ = -1;
    std::string path_;
    std::size_t chunk_ = 0; // bytes asked for per read: the file's size, within 4 KiB..1 MiB
    BigVector<char> buf_;
    std::size_t pos_ = 0;
    bool eof_ = false;
};

class FileWriter {
  public:
    // Which messages a failure raises: the knowledge-base files' I/O texts, or the explanation
    // file's "Cannot create file {path}" and "Stream write error".
    enum class Texts { Io, Stream };

    // Prepares to replace path; raises the error that creating the file would give.
    explicit FileWriter(const std::string& path, Texts texts = Texts::Io);
    // An unfinished file is removed; the target keeps its old content.
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void Write(std::string_view bytes);
    // Writes line followed by CR LF.
    void WriteLine(std::string_view line);
    // Flushes and puts the new content in place of the target.
    void Commit();

  private:
    void Flush();
    [[noreturn]] void Fail(int err, bool creating);
    std::string target_; // where the content goes (a symbolic link resolved)
    std::string temp_;   // the temporary file, empty when writing in place
    std::string shownPath_;
    Texts texts_;
    int fd_ = -1;
    std::string buf_;
    bool committed_ = false;
};

} // namespace kb
