#include "features/collection_manager/domain/collection_table_text.h"

#include <cstddef>

#include "core/utils/text.h"

namespace shelvora {

namespace {

constexpr std::size_t kCollectionCellShortLimit = 48;
constexpr std::size_t kCollectionCellShownLimit = 110;

bool collectionTextIsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t collectionTextCodePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) {
        if (!collectionTextIsContinuation(static_cast<unsigned char>(c))) ++count;
    }
    return count;
}

// The bytes of the first `limit` code points.
std::string collectionTextPrefix(const std::string& text, std::size_t limit) {
    std::size_t points = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (collectionTextIsContinuation(static_cast<unsigned char>(text[at]))) continue;
        if (points == limit) return text.substr(0, at);
        ++points;
    }
    return text;
}

}  // namespace

CollectionTableTextParts collectionTableTextParts(const std::string& text, const std::string& searchText) {
    CollectionTableTextParts parts;
    const std::string trimmed = trim(text);
    bool blank = false;
    for (const char c : trimmed) {
        if (isAsciiSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !parts.fullText.empty()) parts.fullText.push_back(' ');
        blank = false;
        parts.fullText.push_back(c);
    }
    const std::size_t lines = trimmed.empty() ? 0 : split(trimmed, '\n').size();
    parts.expandable = collectionTextCodePoints(parts.fullText) > kCollectionCellShortLimit || lines > 3;
    const std::string needle = toLowerAscii(trim(searchText));
    parts.queryInFullText =
        parts.expandable && !needle.empty() && toLowerAscii(parts.fullText).find(needle) != std::string::npos;
    if (parts.expandable) {
        std::string shown = collectionTextPrefix(parts.fullText, kCollectionCellShownLimit);
        while (!shown.empty() && isAsciiSpace(shown.back())) shown.pop_back();
        parts.displayText = std::move(shown);
    } else {
        parts.displayText = trimmed;
    }
    return parts;
}

std::vector<CollectionTextRun> collectionHighlightRuns(const std::string& text, const std::string& searchText) {
    const std::string needle = toLowerAscii(trim(searchText));
    if (needle.empty() || text.empty()) return {{text, false}};
    const std::string haystack = toLowerAscii(text);
    std::vector<CollectionTextRun> runs;
    std::size_t position = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, position)) {
        if (at > position) runs.push_back({text.substr(position, at - position), false});
        runs.push_back({text.substr(at, needle.size()), true});
        position = at + needle.size();
    }
    if (position < text.size() || runs.empty()) runs.push_back({text.substr(position), false});
    return runs;
}

}  // namespace shelvora
