// The layer over Graphviz (its libraries libgvc and libcgraph): lays out a DOT text with the
// "dot" layout and renders it as SVG or PNG. The only unit that knows Graphviz; the pictures
// themselves are written without it (analysis/dot.h). One Graphviz context for the program,
// made at the first call, with the plugins the installed library lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace layout {

enum class Format { Svg, Png };

// What a picture's file holds, by its name's extension compared without case: .dot the DOT text
// as written, .svg and .png the picture laid out and rendered; nothing for another extension.
enum class PictureFile { Dot, Svg, Png };
std::optional<PictureFile> PictureFileOf(std::string_view path);

// Writes the DOT text (UTF-8) to path as its extension says (which must be one of those); raises
// kb::KbError on a failure to write or to lay out.
void SavePicture(const std::string& dot, const std::string& path);

// The rendered bytes. A text Graphviz cannot read or lay out raises kb::KbError with the text
// the user is shown (Windows-1251).
std::string Render(std::string_view dot, Format format);

} // namespace layout
