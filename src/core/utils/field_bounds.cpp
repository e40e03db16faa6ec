#include "core/utils/field_bounds.h"

#include "core/errors/errors.h"
#include "core/utils/text_shape.h"

namespace shelvora::field_bounds {

std::size_t maxCharacters(TextKind kind) {
    switch (kind) {
        case TextKind::Name: return 255;
        case TextKind::Email: return 320;
        case TextKind::Phone: return 40;
        case TextKind::PostalAddress: return 2048;
        case TextKind::WebAddress: return 2048;
        case TextKind::Notes: return 20000;
        case TextKind::Title: return 500;
        case TextKind::Search: return 500;
    }
    return 255;
}

std::string groupedCount(long long value) {
    const bool negative = value < 0;
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
    return negative ? "-" + digits : digits;
}

std::optional<std::string> textRefusal(std::string_view label, std::size_t maxChars, std::string_view value) {
    if (!text_shape::longerThan(value, maxChars)) return std::nullopt;
    return std::string(label) + " cannot exceed " + groupedCount(static_cast<long long>(maxChars)) + " characters.";
}

std::optional<std::string> textRefusal(std::string_view label, TextKind kind, std::string_view value) {
    return textRefusal(label, maxCharacters(kind), value);
}

void requireText(std::string_view label, std::size_t maxChars, std::string_view value) {
    if (auto refusal = textRefusal(label, maxChars, value)) throw StateError(*refusal);
}

void requireText(std::string_view label, TextKind kind, std::string_view value) {
    requireText(label, maxCharacters(kind), value);
}

std::optional<std::string> searchRefusal(std::string_view value) {
    static const std::string sentence = "Search text can be at most 500 characters.";
    if (text_shape::longerThan(value, maxCharacters(TextKind::Search))) return sentence;
    std::size_t words = 0;
    bool inWord = false;
    for (char c : value) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
        if (!blank && !inWord && ++words > 32) return sentence;
        inWord = !blank;
    }
    return std::nullopt;
}

bool isAmountInRange(long long minor) { return minor >= 0 && minor <= kMaxMinorAmount; }

}  // namespace shelvora::field_bounds
