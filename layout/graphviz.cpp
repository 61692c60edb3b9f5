#include "layout/graphviz.h"

#include "files/textfile.h"
#include "kb/text.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <cctype>
#include <memory>

namespace layout {

using namespace kb::literals;

namespace {

// Graphviz's own messages would go to standard error: its failures are told by the error raised.
GVC_t* Context() {
    static GVC_t* const context = [] {
        agseterr(AGMAX);
        return gvContext();
    }();
    return context;
}

struct GraphCloser {
    void operator()(Agraph_t* g) const { agclose(g); }
};

[[noreturn]] void Fail() {
    throw kb::KbError("Graphviz не смог построить рисунок"_w);
}

} // namespace

std::string Render(std::string_view dot, Format format) {
    GVC_t* gvc = Context();
    const std::string text(dot);
    std::unique_ptr<Agraph_t, GraphCloser> g(agmemread(text.c_str()));
    if (!g || gvLayout(gvc, g.get(), "dot") != 0) Fail();
    char* data = nullptr;
    unsigned int length = 0;
    const int rendered =
        gvRenderData(gvc, g.get(), format == Format::Svg ? "svg" : "png", &data, &length);
    std::string out;
    if (rendered == 0 && data) out.assign(data, length);
    if (data) gvFreeRenderData(data);
    gvFreeLayout(gvc, g.get());
    if (rendered != 0) Fail();
    return out;
}

} // namespace layout

namespace layout {

std::optional<PictureFile> PictureFileOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return std::nullopt;
    std::string ext;
    for (const char c : path.substr(dot + 1))
        ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "dot") return PictureFile::Dot;
    if (ext == "svg") return PictureFile::Svg;
    if (ext == "png") return PictureFile::Png;
    return std::nullopt;
}

void SavePicture(const std::string& dot, const std::string& path) {
    const PictureFile kind = PictureFileOf(path).value_or(PictureFile::Dot);
    const std::string bytes =
        kind == PictureFile::Dot
            ? dot
            : Render(dot, kind == PictureFile::Svg ? Format::Svg : Format::Png);
    kb::FileWriter out(path);
    out.Write(bytes);
    out.Commit();
}

} // namespace layout

#if defined(__SANITIZE_ADDRESS__)
// The leak checker of a sanitizer build: the font caches that Graphviz's text layout fills in
// fontconfig (through pango) live until the process ends, as fontconfig means them to; and
// Graphviz 2.42's "dot" layout of a graph with a cycle leaves two blocks of its own allocator
// (gmalloc, in libgvc) behind, 368 bytes a layout. (A graph not closed is not found either way:
// libcgraph keeps it reachable.)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libgvc.so\n";
}
#endif
