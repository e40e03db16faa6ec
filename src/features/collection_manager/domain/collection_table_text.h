#pragma once

#include <string>
#include <vector>

// How a text cell of the collections table shows a long text and the search matches in it.
namespace shelvora {

struct CollectionTableTextParts {
    std::string fullText;     // trimmed, every run of white space one blank
    std::string displayText;  // what the cell shows (before the "..." of an expandable text)
    bool expandable = false;  // longer than 48 characters or 3 lines: "..." and a preview on a tap
    bool queryInFullText = false;  // expandable, and the full text holds the search text
};

// Characters are counted as Unicode code points: a Bengali or Arabic text is cut where a Latin
// one of the same length would be.
CollectionTableTextParts collectionTableTextParts(const std::string& text, const std::string& searchText);

// A text cut into plain and highlighted runs: each occurrence of the trimmed search text,
// compared without letter case, from the start and without overlap; the runs keep the text's own
// letter case. A blank search text or text gives one plain run.
struct CollectionTextRun {
    std::string text;
    bool highlighted = false;
    bool operator==(const CollectionTextRun&) const = default;
};
std::vector<CollectionTextRun> collectionHighlightRuns(const std::string& text, const std::string& searchText);

}  // namespace shelvora
