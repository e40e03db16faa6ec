#include "core/utils/grapheme_clusters.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace shelvora {

namespace {

// Code point boundaries: the fallback when ICU cannot open a break iterator.
std::vector<std::size_t> codePointBoundaries(std::string_view text) {
    std::vector<std::size_t> offsets;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        offsets.push_back(static_cast<std::size_t>(i));
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
    }
    offsets.push_back(text.size());
    return offsets;
}

// The viramas that join two consonants of their script into one conjunct.
bool isConjunctLinker(UChar32 c) {
    return c == 0x094D || c == 0x09CD || c == 0x0ACD || c == 0x0B4D || c == 0x0C4D || c == 0x0D4D;
}

// Whether the boundary at `at` falls inside a conjunct: a linker (and any zero-width joiners) before
// it and a letter of the linker's script after it. Newer Unicode rules keep these together; the
// ICU here does not know them yet.
bool splitsConjunct(std::string_view text, std::size_t at) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(at);
    UChar32 next = 0;
    int32_t after = index;
    U8_NEXT(bytes, after, length, next);
    if (next < 0 || u_charType(next) != U_OTHER_LETTER) return false;
    UChar32 before = 0;
    do {
        if (index <= 0) return false;
        U8_PREV(bytes, 0, index, before);
    } while (before == 0x200D);
    if (!isConjunctLinker(before) || index <= 0) return false;
    // The linker must follow a consonant (or its nukta), not stand alone.
    UChar32 base = 0;
    U8_PREV(bytes, 0, index, base);
    const auto baseType = base < 0 ? U_UNASSIGNED : u_charType(base);
    if (baseType != U_OTHER_LETTER && baseType != U_NON_SPACING_MARK) return false;
    UErrorCode status = U_ZERO_ERROR;
    return uscript_getScript(before, &status) == uscript_getScript(next, &status) && U_SUCCESS(status);
}

bool isAsciiOnly(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r') return false;
    }
    return true;
}

}  // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    // ASCII without CR-LF pairs: every byte is a character; no iterator needed.
    if (isAsciiOnly(text)) {
        std::vector<std::size_t> offsets(text.size() + 1);
        for (std::size_t i = 0; i <= text.size(); ++i) offsets[i] = i;
        return offsets;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status)) return codePointBoundaries(text);
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters) {
        utext_close(utext);
        return codePointBoundaries(text);
    }
    characters->setText(utext, status);
    std::vector<std::size_t> offsets;
    if (U_SUCCESS(status)) {
        // Over UTF-8 text the iterator reports byte offsets.
        for (int32_t at = characters->first(); at != icu::BreakIterator::DONE; at = characters->next()) {
            offsets.push_back(static_cast<std::size_t>(at));
        }
    }
    characters.reset();
    utext_close(utext);
    if (offsets.empty() || offsets.back() != text.size()) return codePointBoundaries(text);
    std::vector<std::size_t> joined;
    joined.reserve(offsets.size());
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const bool inner = i > 0 && i + 1 < offsets.size();
        if (!inner || !splitsConjunct(text, offsets[i])) joined.push_back(offsets[i]);
    }
    return joined;
}

std::size_t graphemeCount(std::string_view text) { return graphemeBoundaries(text).size() - 1; }

std::string_view graphemePrefix(std::string_view text, std::size_t count) {
    const auto offsets = graphemeBoundaries(text);
    if (count + 1 >= offsets.size()) return text;
    return text.substr(0, offsets[count]);
}

}  // namespace shelvora
