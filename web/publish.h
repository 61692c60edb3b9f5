// Publishing a knowledge base: one HTML file for its users, the page (build/web/kbshell.html)
// with the base inside it, opening straight on the consultation.
//
// The base is published as stated: the files loaded so far, in the order loaded, each with its
// kind and its bytes as they are on the disk when published (facts files loaded before the facts
// were last cleared left out), so that the page reads exactly what was read here and nothing a
// consultation derived or was answered. The goal, when one was consulted, fills the page's goal
// field. The page itself finds the base in its element <script id="kb-base"> (web/page/app.js).
//
// The template is the page found beside the program: web/kbshell.html in the build tree, or
// ../share/kbshell/web/kbshell.html when installed.
#pragma once

#include "files/filekind.h"

#include <string>
#include <vector>

namespace web {

struct PublishedFile {
    kb::FileKind kind;
    std::string path; // as given (UTF-8); the page shows its last component
};

class Publication {
  public:
    void Loaded(kb::FileKind kind, const std::string& path) { files_.push_back({kind, path}); }
    void FactsCleared();
    void Goal(const std::string& utf8) { goal_ = utf8; }
    // Writes the page to out; raises the error of a template not found or a file not read or
    // written.
    void Write(const std::string& out) const;

  private:
    std::vector<PublishedFile> files_;
    std::string goal_;
};

// The page with the base filled in: page with its marker element's content replaced.
std::string PublishedPage(const std::string& page, const std::vector<PublishedFile>& files,
                          const std::string& goalUtf8);
// The template beside the running program; raises an error naming where it was looked for.
std::string PageTemplatePath();

} // namespace web
