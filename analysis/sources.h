// Where the knowledge base came from: the observer of the readers (files/readobserver.h) that
// keeps, for every rule, fact and question read, its file and line, and notes with file and line
// what the readers passed over or took with a default (the kinds of note and the findings they
// become are the readers' rows of the checker's table, analysis/readchecks.h), and whether a
// file looks like UTF-8 or like another kind of file than it is read as.
//
// It keeps little per rule (a file number and two line numbers), so a base of a million rules
// costs a few megabytes. Places refer to rule indexes as they were when the rules were read: a
// rule deleted or rewritten afterwards must be told (RuleDeleted, RuleReplaced), or the places
// of the rules after it shift. It changes no table.
#pragma once

#include "analysis/findings.h"
#include "analysis/kindsigns.h"
#include "analysis/pairmap.h"
#include "analysis/readchecks.h"
#include "files/readobserver.h"
#include "kb/chunked.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace analysis {

struct Place {
    std::int32_t file = -1; // index into SourceMap::Files(); -1: not from a file
    std::int32_t line = 0;
};

class SourceMap : public kb::ReadObserver {
  public:
    // EncodingOnly keeps nothing but what tells whether a file looks like UTF-8.
    enum class Detail { Everything, EncodingOnly };
    explicit SourceMap(Detail detail = Detail::Everything) : detail_(detail) {}

    void BeginFile(const std::string& path, kb::FileKind kind) override;
    void Line(std::int32_t line, std::string_view raw) override;
    void Event(const kb::ReadEvent& e) override;
    void EndFile() override;

    const std::vector<std::string>& Files() const { return files_; }
    Place RuleHeader(std::int32_t rule) const;
    Place Premise(std::int32_t rule, std::int32_t j) const;
    Place Conclusion(std::int32_t rule, std::int32_t k) const;
    Place Fact(kb::Name obj, kb::Name value) const; // the first line that gave it
    // Whether value was given to obj as a fact: read from a facts file, or added by hand
    // (FactStated) since the facts were last cleared. A value a consultation derived or an
    // answer gave is not.
    bool IsStatedFact(kb::Name obj, kb::Name value) const;
    void FactStated(kb::Name obj, kb::Name value);
    // The value was taken from obj: should a consultation derive it again, it is no fact.
    void FactDropped(kb::Name obj, kb::Name value);
    void FactsCleared();
    Place Question(kb::Name obj) const; // the last line that set it
    // What the readers noted, in the order of reading, and the findings those notes make.
    const std::vector<ReadNote>& Notes() const { return notes_; }
    const std::vector<Finding>& ReadFindings() const;
    // The finding to say at once about the file read last: that it looks like UTF-8, or like
    // another kind of file than it was read as (analysis/kindsigns.h); null when neither.
    const Finding* LastFileWarning() const;
    // The notes of the file read last (all of them, whatever the detail kept), and the findings
    // of those that are warnings, in the order of reading: what a load has to tell.
    std::span<const ReadNote> LastFileNotes() const;
    std::vector<Finding> LastFileWarnings() const;

    // Rule r left the table (the rules after it move up one place), or was rewritten in place
    // (it no longer stands in any file).
    void RuleDeleted(std::int32_t rule);
    void RuleReplaced(std::int32_t rule);

  private:
    struct RuleLines {
        std::int32_t file = -1, header = 0, firstConclusion = 0;
    };
    struct Encoding {
        bool bom = false;
        bool invalid = false;      // some byte above 7F is not part of a valid UTF-8 sequence
        std::int32_t cyrillic = 0; // the first line holding a UTF-8 Cyrillic letter
    };
    void Note(NoteKind kind, std::int32_t line, std::string_view text = {}, std::int32_t cf = 0);
    void ReadLine(std::int32_t line, std::string_view raw);
    void ReadEncoding(std::int32_t line, std::string_view raw);
    bool CheckEncoding();
    void CheckKind();
    void OnlyNote(NoteKind kind, std::int32_t line, std::string_view text = {});
    Detail detail_;
    std::vector<std::string> files_;
    kb::FileKind kind_ = kb::FileKind::Rules;
    // By rule index - 1; a million rules' lines are written once, on huge pages.
    kb::Chunked<RuleLines> rules_;
    PairMap<Place> facts_; // by (object, value)
    std::unordered_map<std::uint32_t, Place> questions_;
    std::vector<ReadNote> notes_;
    mutable std::vector<Finding> readFindings_; // made from notes_ when asked
    Encoding encoding_;
    std::size_t fileNotes_ = 0;          // where the notes of the file being read begin
    KindSigns signs_;                    // of the file being read
    std::optional<Finding> lastWarning_; // about the file read last
};

} // namespace analysis
