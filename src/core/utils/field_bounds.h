#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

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
    Number,        // a typed number, amount, measure or date: 32
};

// The largest number of characters (UTF-8 code points) a value of the kind may have.
std::size_t maxCharacters(TextKind kind);

// "20,000": a count as the sentences print it.
std::string groupedCount(long long value);

// "<label> cannot exceed <cap> characters.": the sentence of a text over its bound.
std::string lengthSentence(std::string_view label, std::size_t maxChars);
// "<label> cannot exceed <cap> characters." when `value` is longer than its kind allows.
std::optional<std::string> textRefusal(std::string_view label, TextKind kind, std::string_view value);
std::optional<std::string> textRefusal(std::string_view label, std::size_t maxChars, std::string_view value);

// Throws StateError with that sentence.
void requireText(std::string_view label, TextKind kind, std::string_view value);
void requireText(std::string_view label, std::size_t maxChars, std::string_view value);

// Search text: "Search text can be at most 500 characters." when longer than 500 characters or 32
// words.
std::optional<std::string> searchRefusal(std::string_view value);
std::string_view searchSentence();
// The first refusal among search and filter texts; absent ones pass. Throws StateError with it.
void requireSearchTexts(std::initializer_list<const std::optional<std::string>*> texts);

// A value from a closed list (a match mode, a smart list): nothing when it is empty or one of
// `allowed` (trimmed, any ASCII letter case), else "<label> is not one of its choices.". The value
// is never echoed back, whatever its size.
std::optional<std::string> choiceRefusal(std::string_view label, std::string_view value,
                                         std::initializer_list<std::string_view> allowed);
void requireChoice(std::string_view label, const std::optional<std::string>& value,
                   std::initializer_list<std::string_view> allowed);

// The sentence of a search or filter refusal (the search bound, a closed-list value) behind a
// failure, for a page to show in place of its own "Unable to load…"; nothing for any other failure.
std::optional<std::string> filterRefusalText(const std::exception_ptr& failure);

// Money in minor units: 0 to 99,999,999,999 (999,999,999.99).
inline constexpr long long kMaxMinorAmount = 99'999'999'999LL;
bool isAmountInRange(long long minor);

// A text member of a store's payload and the kind that bounds it: each store lists its keys once.
struct TextField {
    std::string_view key;
    std::string_view label;
    TextKind kind;
};
// The first refusal among the payload's string members (other types and absent keys pass).
std::optional<std::string> fieldsRefusal(const nlohmann::ordered_json& payload, std::initializer_list<TextField> fields);
// Throws StateError with that refusal.
void requireFields(const nlohmann::ordered_json& payload, std::initializer_list<TextField> fields);

// Whole numbers a person types, each kind with its range and the sentence that refuses a value
// outside it. A count without a maximum froze the desk: 1,000,000 seats are one long transaction.
enum class CountKind {
    SeatsPerTable,         // 0 to 500
    DisplayOrder,          // 0 to 99,999
    ReadingRoomMinutes,    // slot, stay, grace and cancellation lengths: 0 to 1,440
    AdvanceBookingDays,    // 0 to 365
    ActiveReservations,    // 0 to 100
    LoanDays,              // loan, renewal and pickup periods: 0 to 3,650
    ItemsPerMember,        // borrowing and reservation limits: 0 to 9,999
};

struct CountRange {
    long long minimum;
    long long maximum;
    std::string_view sentence;  // said for a value outside the range
};
const CountRange& countRange(CountKind kind);
std::optional<std::string> countRefusal(CountKind kind, long long value);
// Throws StateError with that sentence.
void requireCount(CountKind kind, long long value);

}  // namespace shelvora::field_bounds
