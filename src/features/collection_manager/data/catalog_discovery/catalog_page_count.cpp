#include "features/collection_manager/data/catalog_discovery/catalog_page_count.h"

#include <cctype>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/utils/text.h"
#include "features/collection_manager/data/catalog_discovery/catalog_values.h"

namespace shelvora {
namespace {

constexpr long long kMaxPages = 100000;
// Far longer than any pagination statement ("xii, 345 p., [8] leaves of plates : ill. ; 24 cm"):
// a longer value from an outside answer is no page count and is not read.
constexpr std::size_t kMaxPageCountTextBytes = 512;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
// Whether a word boundary lies before position `at`.
bool boundaryAt(std::string_view text, std::size_t at) {
    const bool before = at > 0 && isWordChar(text[at - 1]);
    const bool after = at < text.size() && isWordChar(text[at]);
    return before != after;
}
bool matchesWordAt(std::string_view text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    }
    return true;
}

// The ends of the numbers that may start at `start`, in the order in which the pattern
// "\d{1,3}(?:,\d{3})*|\d{1,6}" tries them (greedy first, then backing off).
std::vector<std::size_t> numberEnds(std::string_view text, std::size_t start) {
    std::size_t run = 0;
    while (start + run < text.size() && isDigit(text[start + run])) ++run;
    std::vector<std::size_t> ends;
    for (std::size_t lead = std::min<std::size_t>(3, run); lead >= 1; --lead) {
        std::vector<std::size_t> groupEnds{start + lead};
        if (lead == run) {
            std::size_t at = start + lead;
            while (at + 4 <= text.size() && text[at] == ',' && isDigit(text[at + 1]) && isDigit(text[at + 2]) &&
                   isDigit(text[at + 3])) {
                at += 4;
                groupEnds.push_back(at);
            }
        }
        ends.insert(ends.end(), groupEnds.rbegin(), groupEnds.rend());
    }
    for (std::size_t digits = std::min<std::size_t>(6, run); digits >= 1; --digits) ends.push_back(start + digits);
    return ends;
}

// The number's text without thousands commas, in range, as decimal text; else empty.
std::string pagesInRange(std::string_view number) {
    long long value = 0;
    for (char c : number) {
        if (!isDigit(c)) continue;
        value = value * 10 + (c - '0');
        if (value > kMaxPages) return "";
    }
    return value >= 1 ? std::to_string(value) : "";
}

// Whether "\s*(?:pages?|p)\.?\b" (ignoring case) matches at `at`.
bool pageWordFollows(std::string_view text, std::size_t at) {
    while (at < text.size() && isAsciiSpace(text[at])) ++at;
    for (std::string_view word : {"pages", "page", "p"}) {
        if (!matchesWordAt(text, at, word)) continue;
        const std::size_t afterWord = at + word.size();
        const bool dot = afterWord < text.size() && text[afterWord] == '.';
        if ((dot && boundaryAt(text, afterWord + 1)) || boundaryAt(text, afterWord)) return true;
    }
    return false;
}

// "\b(number)\s*(?:pages?|p)\.?\b", ignoring case: the first number followed by a page word.
// Of the ends the pattern tries for a number, only those not followed by a digit or a comma can
// be followed by a page word: the end of a whole run of at most six digits, and, for a run of at
// most three, the end of its longest chain of ",ddd" groups (tried first). Each run is read once
// and each chain once (its groups share its end), so the search is linear in the text.
std::optional<std::string> numberBeforePageWord(std::string_view text) {
    std::size_t chainEnd = 0;  // the end of the chain that group starts before it belong to
    bool chainEndsBeforeWord = false;
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!isDigit(text[start]) || !boundaryAt(text, start)) continue;
        std::size_t run = 0;
        while (start + run < text.size() && isDigit(text[start + run])) ++run;
        if (run <= 3) {
            if (start >= chainEnd) {
                chainEnd = start + run;
                while (chainEnd + 4 <= text.size() && text[chainEnd] == ',' && isDigit(text[chainEnd + 1]) &&
                       isDigit(text[chainEnd + 2]) && isDigit(text[chainEnd + 3])) {
                    chainEnd += 4;
                }
                chainEndsBeforeWord = pageWordFollows(text, chainEnd);
            }
            if (chainEndsBeforeWord) return std::string(text.substr(start, chainEnd - start));
        }
        if (run <= 6 && pageWordFollows(text, start + run)) return std::string(text.substr(start, run));
        start += run - 1;
    }
    return std::nullopt;
}

// "\b(?:pages?|pagination)\s*[:=-]?\s*(number)\b", ignoring case: a page word, then a number.
std::optional<std::string> numberAfterPageWord(std::string_view text) {
    for (std::size_t start = 0; start < text.size(); ++start) {
        if (!boundaryAt(text, start)) continue;
        for (std::string_view word : {"pages", "page", "pagination"}) {
            if (!matchesWordAt(text, start, word)) continue;
            std::size_t at = start + word.size();
            while (at < text.size() && isAsciiSpace(text[at])) ++at;
            if (at < text.size() && (text[at] == ':' || text[at] == '=' || text[at] == '-')) ++at;
            while (at < text.size() && isAsciiSpace(text[at])) ++at;
            if (at >= text.size() || !isDigit(text[at])) continue;
            for (std::size_t end : numberEnds(text, at)) {
                if (boundaryAt(text, end)) return std::string(text.substr(at, end - at));
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::string normalizeCatalogPageCount(const std::string& value) {
    if (value.size() > kMaxPageCountTextBytes) return "";
    std::string text = catalog_values::cleanString(std::string_view(value));
    // No-break spaces read as spaces, in one pass.
    std::string spaced;
    spaced.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\xC2\xA0") == 0) {
            spaced += ' ';
            ++at;
        } else {
            spaced += text[at];
        }
    }
    text = trim(spaced);
    if (text.empty()) return "";
    if (text.size() <= 6 && std::all_of(text.begin(), text.end(), isDigit)) return pagesInRange(text);
    if (auto number = numberBeforePageWord(text)) return pagesInRange(*number);
    if (auto number = numberAfterPageWord(text)) return pagesInRange(*number);
    return "";
}

std::string normalizeCatalogPageCount(const nlohmann::ordered_json& value) {
    return normalizeCatalogPageCount(catalog_values::cleanText(value));
}

std::string firstValidCatalogPageCount(const std::vector<std::string>& values) {
    for (const auto& value : values) {
        std::string pages = normalizeCatalogPageCount(value);
        if (!pages.empty()) return pages;
    }
    return "";
}

}  // namespace shelvora
