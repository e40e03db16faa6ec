#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one table of bounds for values that a person types or a file brings. Every service and store
// checks a value against its kind before any other work, and refuses with the field's sentence;
// screens set each field's maximum from the same table (see core/widgets/field_limits.h).
namespace shelvora::field_bounds {

enum class TextKind {
    Name,          // names, identifiers, codes, numbers: 255
    Email,         // 320
    Phone,         // 40
    PostalAddress, // 2,048
    WebAddress,    // 2,048
    Notes,         // notes, descriptions, template bodies: 20,000
    Title,         // catalogue titles: 500
    Search,        // free search text: 500 characters, 32 words
};

// The largest number of characters (UTF-8 code points) a value of the kind may have.
std::size_t maxCharacters(TextKind kind);

// "20,000": a count as the sentences print it.
std::string groupedCount(long long value);

// "<label> cannot exceed <cap> characters." when `value` is longer than its kind allows.
std::optional<std::string> textRefusal(std::string_view label, TextKind kind, std::string_view value);
std::optional<std::string> textRefusal(std::string_view label, std::size_t maxChars, std::string_view value);

// Throws StateError with that sentence.
void requireText(std::string_view label, TextKind kind, std::string_view value);
void requireText(std::string_view label, std::size_t maxChars, std::string_view value);

// Search text: "Search text can be at most 500 characters." when longer than 500 characters or 32
// words.
std::optional<std::string> searchRefusal(std::string_view value);

// Money in minor units: 0 to 99,999,999,999 (999,999,999.99).
inline constexpr long long kMaxMinorAmount = 99'999'999'999LL;
bool isAmountInRange(long long minor);

}  // namespace shelvora::field_bounds
