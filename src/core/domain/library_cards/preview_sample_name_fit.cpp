#include "core/domain/library_cards/preview_sample_name_fit.h"

#include <algorithm>

#include <unicode/utf8.h>

#include "core/utils/grapheme_clusters.h"
#include "core/utils/text.h"
#include "core/domain/library_cards/card_binding.h"

namespace shelvora::library_cards {

namespace {

std::vector<std::string> nameWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && isUnicodeSpace(static_cast<char32_t>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The binary search over prefix lengths, for a text already known not to fit whole.
std::string fitTrailingPrefix(std::string_view text, const CardTextFits& fits) {
    const auto boundaries = graphemeBoundaries(text);
    std::size_t low = 0;
    std::size_t high = boundaries.size() - 1;
    std::string best;
    while (low <= high) {
        const std::size_t middle = low + (high - low) / 2;
        // The text is trimmed, so trimming the prefix only cuts its trailing blanks.
        std::string candidate(trimUnicodeSpace(text.substr(0, boundaries[middle])));
        candidate += "...";
        if (fits(candidate)) {
            best = std::move(candidate);
            low = middle + 1;
        } else {
            if (middle == 0) break;
            high = middle - 1;
        }
    }
    return best.empty() ? std::string("...") : best;
}

}  // namespace

bool templateElementUsesMemberName(const CardElement& element) {
    for (const auto& binding : findBindings(element.value)) {
        if (binding.key == "full_name" || binding.key == "member_name" || binding.key == "name") return true;
    }
    return false;
}

std::vector<std::string> memberNameCandidates(std::string_view text) {
    const std::string trimmed(trimUnicodeSpace(text));
    const auto words = nameWords(trimmed);
    if (words.size() < 2) return {trimmed};
    std::vector<std::string> candidates{join(words, " ")};
    for (std::size_t initials = 1; initials < words.size(); ++initials) {
        std::vector<std::string> parts;
        for (std::size_t i = 0; i < words.size(); ++i) {
            parts.push_back(i < initials ? std::string(graphemePrefix(words[i], 1)) + "." : words[i]);
        }
        std::string candidate = join(parts, " ");
        if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) {
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

std::string fitTrailingName(std::string_view text, const CardTextFits& fits) {
    const std::string trimmed(trimUnicodeSpace(text));
    if (fits(trimmed)) return trimmed;
    return fitTrailingPrefix(trimmed, fits);
}

std::string fitMemberNameForPreview(const CardElement& element, std::string_view text, double maxHeight,
                                    double maxWidth, const CardTextMeasurer& measure) {
    const std::string trimmed(trimUnicodeSpace(text));
    if (trimmed.empty() || trimmed == "*") return std::string(text);
    if (!templateElementUsesMemberName(element)) return std::string(text);
    if (maxWidth <= 0 || maxHeight <= 0) return std::string(text);
    const std::optional<int> maxLines = element.multiline ? std::nullopt : std::optional<int>(1);
    const CardTextFits fits = [&](std::string_view candidate) {
        const CardTextLayout layout = measure(candidate, maxLines, maxWidth);
        return !layout.exceededMaxLines && layout.height <= maxHeight;
    };
    const auto candidates = memberNameCandidates(trimmed);
    for (const auto& candidate : candidates) {
        if (fits(candidate)) return candidate;
    }
    // The last candidate is already known not to fit whole.
    return fitTrailingPrefix(candidates.back(), fits);
}

}  // namespace shelvora::library_cards
