#include "files/textfile.h"

#include "kb/text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kb {

namespace {

constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kFlushAt = 1 << 18;

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string IoErrorText(int err, const std::string& path) {
    switch (err) {
    case ENOENT:
        return IsFolder(FolderOf(path)) ? "File not found" : "Invalid filename";
    case ENOTDIR:
    case ENAMETOOLONG:
        return "Invalid filename";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Disk full";
    default:
        return "I/O error " + IntToStr(err);
    }
}

void ThrowIoError(int err, const std::string& path) {
    KbError e(IoErrorText(err, path));
    e.SetPlace(path, 0);
    throw e;
}

// ---- LineReader ----

LineReader::LineReader(const std::string& path) : path_(path) {
    // Non-blocking open, so that a FIFO without a writer cannot hang us before it is refused.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) ThrowIoError(errno, path);
    struct stat st {};
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd_);
        ThrowIoError(EACCES, path);
    }
    // A small file needs no megabyte of buffer (filling one costs more than reading the file).
    chunk_ = std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size) + 1, 4096, kChunk);
    // Room for a read and the unread end of the one before, so that the buffer is allocated once
    // (unless a line is longer than that).
    buf_.reserve(2 * chunk_);
}

LineReader::~LineReader() {
    if (fd_ >= 0) close(fd_);
}

bool LineReader::Fill() {
    if (eof_) return false;
    if (pos_ > 0) { // keep only the unread bytes
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
    const std::size_t old = buf_.size();
    buf_.resize(old + chunk_);
    ssize_t n;
    do
        n = read(fd_, buf_.data() + old, chunk_);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        buf_.resize(old);
        ThrowIoError(errno, path_);
    }
    buf_.resize(old + static_cast<std::size_t>(n));
    if (n == 0) {
        eof_ = true;
        return false;
    }
    // Byte 1A ends the file: what follows it is never seen.
    if (auto* eofMark = std::memchr(buf_.data() + old, 0x1A, static_cast<std::size_t>(n))) {
        buf_.resize(static_cast<const char*>(eofMark) - buf_.data());
        eof_ = true;
        return buf_.size() > old;
    }
    return true;
}

bool LineReader::AtEnd() {
    while (pos_ == buf_.size())
        if (!Fill()) return true;
    return false;
}

bool LineReader::ReadLine(std::string& line) {
    if (AtEnd()) return false;
    std::size_t scanned = pos_;
    const char* lf;
    while (!(lf = static_cast<const char*>(
                 std::memchr(buf_.data() + scanned, '\n', buf_.size() - scanned)))) {
        scanned = buf_.size() - pos_; // Fill moves the unread bytes to the front
        if (!Fill()) {
            lf = buf_.data() + buf_.size(); // the last line lacks its end
            break;
        }
    }
    const std::size_t end = static_cast<std::size_t>(lf - buf_.data());
    // The usual CR LF: the CR is left out at once; any other CR is removed after.
    const bool crlf = end > pos_ && buf_[end - 1] == '\r';
    line.assign(buf_.data() + pos_, end - pos_ - (crlf ? 1 : 0));
    if (line.find('\r') != std::string::npos) std::erase(line, '\r');
    pos_ = end < buf_.size() ? end + 1 : end;
    return true;
}

// ---- FileWriter ----

FileWriter::FileWriter(const std::string& path, Texts texts)
    : target_(path), shownPath_(path), texts_(texts) {
    std::signal(SIGXFSZ, SIG_IGN); // a file-size limit is a write error, not the end of us

    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) Fail(EISDIR, true);
    if (exists && !S_ISREG(st.st_mode)) {
        // A pipe, a terminal, a device: there is nothing to replace, so it is written in place,
        // as a plain overwrite would (a full device then reports itself on writing).
        fd_ = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0) Fail(errno, true);
        return;
    }
    if (exists) {
        // A target that a plain overwrite could not open is refused the same way.
        int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (probe < 0) Fail(errno, true);
        close(probe);
        // Through a symbolic link, the file it points to is replaced and the link stays.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }

    std::string temp = FolderOf(target_) + "/.kbsave-XXXXXX";
    fd_ = mkostemp(temp.data(), O_CLOEXEC);
    if (fd_ >= 0) {
        temp_ = temp;
        mode_t mode;
        if (exists) {
            mode = st.st_mode & 07777;
            if (fchown(fd_, st.st_uid, st.st_gid) != 0) { /* keep our own owner */
            }
        } else {
            mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        fchmod(fd_, mode);
        return;
    }
    // No temporary file can be made beside the target (or a dangling link): write in place.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) Fail(errno, true);
}

FileWriter::~FileWriter() {
    if (fd_ >= 0) close(fd_);
    if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

void FileWriter::Fail(int err, bool creating) {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
    if (texts_ == Texts::Io) ThrowIoError(err, shownPath_);
    throw KbError(creating ? "Cannot create file " + Utf8ToCp1251(shownPath_)
                           : std::string("Stream write error"));
}

void FileWriter::Flush() {
    std::size_t done = 0;
    while (done < buf_.size()) {
        ssize_t n = write(fd_, buf_.data() + done, buf_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC, false);
        done += static_cast<std::size_t>(n);
    }
    buf_.clear();
}

void FileWriter::Write(std::string_view bytes) {
    buf_.append(bytes);
    if (buf_.size() >= kFlushAt) Flush();
}

void FileWriter::WriteLine(std::string_view line) {
    Write(line);
    Write("\r\n");
}

void FileWriter::Commit() {
    Flush();
    if (fsync(fd_) != 0 && errno != EINVAL) Fail(errno, false);
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(errno, false);
    if (!temp_.empty() && rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno, false);
    committed_ = true;
}

} // namespace kb
