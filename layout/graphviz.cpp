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
