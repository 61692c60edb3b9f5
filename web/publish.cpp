/*
 * Joins a page template and a knowledge base into one HTML text. Write locates and reads the
 * template, PublishedPage puts the goal and each file's name, kind and Base64 bytes into a JSON
 * object in place of the marker's null, and a FileWriter stores the result. Files are read at that
 * moment, not when Loaded notes them, so one removed since then raises an error.
 */
#include "web/publish.h"

#include "files/textfile.h"
#include "kb/text.h"
#include "web/json.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace web {

namespace {

using namespace kb::literals;

// The element whose content (null in the template) becomes the base.
constexpr std::string_view kMarker = "<script id=\"kb-base\" type=\"application/json\">null";

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream need not set errno when opening fails; ENOENT stands in when it is zero.
    if (!in) kb::ThrowIoError(errno ? errno : ENOENT, path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ProgramFolder() {
    std::string buf(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0) return ".";
    // readlink adds no terminating zero, so its count sets the length.
    buf.resize(static_cast<std::size_t>(n));
    return buf.substr(0, buf.find_last_of('/'));
}

} // namespace

void Publication::FactsCleared() {
    std::erase_if(files_, [](const PublishedFile& f) { return f.kind == kb::FileKind::Facts; });
}

void Publication::Write(const std::string& out) const {
    // The page is complete before the writer exists, so a missing template or an unreadable file
    // raises its error before out is touched.
    const std::string page = PublishedPage(ReadBytes(PageTemplatePath()), files_, goal_);
    kb::FileWriter writer(out);
    writer.Write(page);
    writer.Commit();
}

std::string PublishedPage(const std::string& page, const std::vector<PublishedFile>& files,
                          const std::string& goalUtf8) {
    const std::size_t at = page.find(kMarker);
    if (at == std::string::npos)
        throw kb::KbError("В шаблоне страницы нет места для базы знаний"_w);
    Json base;
    base.Open().Key("goal").Str(goalUtf8).Key("files").OpenList();
    for (const PublishedFile& f : files) {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // path; "kb/a.txt" gives "a.txt".
        base.Open().Key("name").Str(f.path.substr(f.path.find_last_of('/') + 1));
        base.Key("kind").Num(static_cast<int>(f.kind)).Key("data").Str(Base64(ReadBytes(f.path)));
        base.Close();
    }
    base.CloseList().Close();
    const std::size_t end = at + kMarker.size();
    // The marker ends with the four characters of null: they are dropped, the rest of the marker
    // stays, and the page goes on from end.
    return page.substr(0, end - 4) + base.Text() + page.substr(end);
}

std::string PageTemplatePath() {
    const std::string folder = ProgramFolder();
    const std::string built = folder + "/web/kbshell.html";
    for (const std::string& path : {built, folder + "/../share/kbshell/web/kbshell.html"})
        if (access(path.c_str(), R_OK) == 0) return path;
    kb::KbError error("Не найден шаблон страницы (он ищется и в ../share/kbshell/web)"_w);
    error.SetPlace(built, 0);
    throw error;
}

} // namespace web
