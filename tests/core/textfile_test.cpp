#include "helpers.h"

#include "files/textfile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kb;
using kbtest::Slurp;
using kbtest::Spit;

class TextFiles : public kbtest::KbTest {
  protected:
    std::vector<std::string> ReadAll(std::string_view bytes) {
        Spit(Path("f.txt"), bytes);
        LineReader in(Path("f.txt"));
        std::vector<std::string> lines;
        std::string line;
        while (in.ReadLine(line))
            lines.push_back(line);
        EXPECT_TRUE(in.AtEnd());
        return lines;
    }
};

TEST_F(TextFiles, LineRules) {
    using V = std::vector<std::string>;
    struct Case {
        std::string bytes;
        V lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}}, // LF alone; last line without end
        {"a\rb\r\n", {"ab"}}, // a lone CR is dropped and ends nothing
        {"\r", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\x1A"
         "b\r\n",
         {"a"}}, // byte 1A ends the file
        {"ab\x1A\ncd", {"ab"}},
        {"\x1A", {}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.bytes;
}

TEST_F(TextFiles, HugeLinesAndLinesAcrossBufferBoundaries) {
    std::string big(3 << 20, 'x');
    std::string bytes = "a\r\n" + big + "\r\n" + std::string((1 << 20) - 1, 'y') + "\r\nz";
    auto lines = ReadAll(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], big);
    EXPECT_EQ(lines[2].size(), (1u << 20) - 1);
    EXPECT_EQ(lines[3], "z");
}

TEST_F(TextFiles, OpenErrorsMapToTheUsersTexts) {
    mkfifo(Path("fifo").c_str(), 0600);
    std::filesystem::create_directory(Path("sub"));
    Spit(Path("plain"), "x");
    struct Case {
        std::string path, text;
    } cases[] = {
        {Path("missing.rul"), "File not found"},
        {Path("nofolder/missing.rul"), "Invalid filename"},
        {Path("plain/x.rul"), "Invalid filename"},
        {Path(std::string(300, 'n')), "Invalid filename"},
        {Path("sub"), "File access denied"},
        {Path("fifo"), "File access denied"},
        {"/dev/zero", "File access denied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kbtest::ErrorTextOf([&] { LineReader in(c.path); }), c.text) << c.path;
    EXPECT_EQ(IoErrorText(EMFILE, "x"), "Too many open files");
    EXPECT_EQ(IoErrorText(ENOSPC, "x"), "Disk full");
    EXPECT_EQ(IoErrorText(EIO, "x"), "I/O error 5");
}

TEST_F(TextFiles, WriterReplacesTheFileOnlyWhenDone) {
    Spit(Path("t.rul"), "old");
    chmod(Path("t.rul").c_str(), 0640);
    {
        FileWriter w(Path("t.rul"));
        w.WriteLine("new");
        EXPECT_EQ(Slurp(Path("t.rul")), "old");
        w.Commit();
    }
    EXPECT_EQ(Slurp(Path("t.rul")), "new\r\n");
    struct stat st {};
    stat(Path("t.rul").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    {
        FileWriter w(Path("t.rul"));
        w.WriteLine("abandoned");
    } // not committed: the old content stays, no temporary file is left
    EXPECT_EQ(Slurp(Path("t.rul")), "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(TextFiles, WriterFollowsSymbolicLinks) {
    std::filesystem::create_directory(Path("real"));
    Spit(Path("real/target"), "old");
    std::filesystem::create_symlink(Path("real/target"), Path("link"));
    FileWriter w(Path("link"));
    w.Write("new");
    w.Commit();
    EXPECT_TRUE(std::filesystem::is_symlink(Path("link")));
    EXPECT_EQ(Slurp(Path("real/target")), "new");
}

TEST_F(TextFiles, WriterRefusesWhatAPlainOverwriteWould) {
    std::filesystem::create_directory(Path("sub"));
    EXPECT_EQ(kbtest::ErrorTextOf([&] { FileWriter w(Path("sub")); }), "File access denied");
    EXPECT_EQ(kbtest::ErrorTextOf([&] { FileWriter w(Path("nofolder/x")); }), "Invalid filename");
    EXPECT_EQ(
        kbtest::ErrorTextOf([&] { FileWriter w(Path("nofolder/x"), FileWriter::Texts::Stream); }),
        "Cannot create file " + Path("nofolder/x"));
    if (geteuid() != 0) { // root may write a read-only file, as a plain overwrite would
        Spit(Path("ro"), "keep");
        chmod(Path("ro").c_str(), 0444);
        EXPECT_EQ(kbtest::ErrorTextOf([&] { FileWriter w(Path("ro")); }), "File access denied");
        EXPECT_EQ(Slurp(Path("ro")), "keep");
    }
}

// A pipe or a device has nothing to replace: it is written in place, and a full device says so.
TEST_F(TextFiles, WriterWritesInPlaceWhatIsNotARegularFile) {
    mkfifo(Path("fifo").c_str(), 0600);
    const int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        FileWriter w(Path("fifo"));
        w.WriteLine("through the pipe");
        w.Commit();
    }
    char buf[64];
    const ssize_t n = read(reader, buf, sizeof buf);
    close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "through the pipe\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1); // no temporary

    EXPECT_EQ(kbtest::ErrorTextOf([&] {
                  FileWriter w("/dev/full");
                  w.WriteLine("x");
                  w.Commit();
              }),
              "Disk full");
    FileWriter sink("/dev/null");
    sink.WriteLine("x");
    EXPECT_NO_THROW(sink.Commit());
}

// A write that fails part way (here: the file-size limit) leaves the old file untouched and
// raises "Disk full" (or "Stream write error" for the explanation file). Run in a child so the
// limit does not touch the test runner.
TEST_F(TextFiles, FailedWriteKeepsTheOldFile) {
    for (auto texts : {FileWriter::Texts::Io, FileWriter::Texts::Stream}) {
        Spit(Path("t.fct"), "old content");
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            rlimit lim{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &lim);
            std::string text = "(no error)";
            try {
                FileWriter w(Path("t.fct"), texts);
                for (int i = 0; i < 10000; ++i)
                    w.WriteLine("0123456789");
                w.Commit();
            } catch (const KbError& e) {
                text = e.Text();
            }
            (void)!write(fds[1], text.data(), text.size());
            _exit(0);
        }
        close(fds[1]);
        char buf[256];
        ssize_t n = read(fds[0], buf, sizeof buf);
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        EXPECT_EQ(std::string(buf, n > 0 ? n : 0),
                  texts == FileWriter::Texts::Io ? "Disk full" : "Stream write error");
        EXPECT_EQ(Slurp(Path("t.fct")), "old content");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    }
}

// When no temporary file can be made beside the target (a folder the user may not write in,
// holding a file the user may), the file is written in place: same file, new content, nothing
// else left in the folder. Root may write anywhere, so then the writing is done in a child
// that has given up root.
TEST_F(TextFiles, WriterWritesInPlaceWhenNoTemporaryFileCanBeMade) {
    std::filesystem::create_directory(Path("locked"));
    const std::string target = Path("locked/t.fct");
    Spit(target, "old content");
    chmod(target.c_str(), 0666);
    chmod(Path("locked").c_str(), 0555);
    chmod(dir.c_str(), 0755);
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    auto write = [&] {
        FileWriter w(target);
        w.WriteLine("new");
        w.Commit();
    };
    if (geteuid() == 0) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
            try {
                write();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
    } else {
        write();
    }
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Slurp(target), "new\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("locked")), {}), 1);
    chmod(Path("locked").c_str(), 0755); // for the clean-up
}
