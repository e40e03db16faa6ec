#include "core/utils/field_bounds.h"

#include "core/errors/errors.h"
#include "core/utils/text_shape.h"

#include <nlohmann/json.hpp>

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
        case TextKind::Number: return 32;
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

std::string lengthSentence(std::string_view label, std::size_t maxChars) {
    return std::string(label) + " cannot exceed " + groupedCount(static_cast<long long>(maxChars)) + " characters.";
}

std::optional<std::string> textRefusal(std::string_view label, std::size_t maxChars, std::string_view value) {
    if (!text_shape::longerThan(value, maxChars)) return std::nullopt;
    return lengthSentence(label, maxChars);
}

std::optional<std::string> textRefusal(std::string_view label, TextKind kind, std::string_view value) {
    return textRefusal(label, maxCharacters(kind), value);
}

namespace {
// The refusal of a text over its bound, with its code and values so a screen can say it in its
// language.
[[noreturn]] void refuseLength(std::string_view label, std::size_t maxChars) {
    throw StateError("text_too_long",
                     {{"label", std::string(label)}, {"max", groupedCount(static_cast<long long>(maxChars))}},
                     lengthSentence(label, maxChars));
}
}  // namespace

void requireText(std::string_view label, std::size_t maxChars, std::string_view value) {
    if (text_shape::longerThan(value, maxChars)) refuseLength(label, maxChars);
}

void requireText(std::string_view label, TextKind kind, std::string_view value) {
    requireText(label, maxCharacters(kind), value);
}

namespace {
constexpr std::string_view kSearchSentence = "Search text can be at most 500 characters.";
constexpr std::string_view kChoiceEnding = " is not one of its choices.";
}  // namespace

std::string_view searchSentence() { return kSearchSentence; }

std::optional<std::string> searchRefusal(std::string_view value) {
    static const std::string sentence(kSearchSentence);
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

void requireSearchTexts(std::initializer_list<const std::optional<std::string>*> texts) {
    for (const auto* text : texts) {
        if (!text || !*text) continue;
        if (auto refusal = searchRefusal(**text)) throw StateError("search_text_too_long", {}, *refusal);
    }
}

std::optional<std::string> choiceRefusal(std::string_view label, std::string_view value,
                                         std::initializer_list<std::string_view> allowed) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
    while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
    if (value.empty()) return std::nullopt;
    for (std::string_view choice : allowed) {
        if (choice.size() == value.size() && text_shape::containsAsciiNoCase(value, choice)) return std::nullopt;
    }
    return std::string(label) + std::string(kChoiceEnding);
}

void requireChoice(std::string_view label, const std::optional<std::string>& value,
                   std::initializer_list<std::string_view> allowed) {
    if (!value) return;
    if (auto refusal = choiceRefusal(label, *value, allowed)) {
        throw StateError("choice_not_listed", {{"label", std::string(label)}}, *refusal);
    }
}

std::optional<std::string> filterRefusalText(const std::exception_ptr& failure) {
    if (!failure) return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        const std::string_view text = error.what();
        if (text == kSearchSentence || (text.size() > kChoiceEnding.size() && text.ends_with(kChoiceEnding))) {
            return std::string(text);
        }
    } catch (...) {
    }
    return std::nullopt;
}

bool isAmountInRange(long long minor) { return minor >= 0 && minor <= kMaxMinorAmount; }

std::optional<std::string> fieldsRefusal(const nlohmann::ordered_json& payload, std::initializer_list<TextField> fields) {
    if (!payload.is_object()) return std::nullopt;
    for (const auto& field : fields) {
        const auto found = payload.find(field.key);
        if (found == payload.end() || !found->is_string()) continue;
        if (auto refusal = textRefusal(field.label, field.kind, found->get_ref<const std::string&>())) return refusal;
    }
    return std::nullopt;
}

void requireFields(const nlohmann::ordered_json& payload, std::initializer_list<TextField> fields) {
    if (!payload.is_object()) return;
    for (const auto& field : fields) {
        const auto found = payload.find(field.key);
        if (found == payload.end() || !found->is_string()) continue;
        requireText(field.label, field.kind, found->get_ref<const std::string&>());
    }
}

const CountRange& countRange(CountKind kind) {
    static const CountRange kSeats{0, 500, "A table can have at most 500 seats."};
    static const CountRange kOrder{0, 99'999, "Display order must be a whole number from 0 to 99,999."};
    static const CountRange kMinutes{0, 1'440, "Reading room times must be from 0 to 1,440 minutes."};
    static const CountRange kBooking{0, 365, "Advance booking can be at most 365 days."};
    static const CountRange kReservations{0, 100, "A member can hold at most 100 active reservations."};
    static const CountRange kLoanDays{0, 3'650, "A loan period can be at most 3,650 days."};
    static const CountRange kItems{0, 9'999, "A borrowing limit can be at most 9,999 items."};
    switch (kind) {
        case CountKind::SeatsPerTable: return kSeats;
        case CountKind::DisplayOrder: return kOrder;
        case CountKind::ReadingRoomMinutes: return kMinutes;
        case CountKind::AdvanceBookingDays: return kBooking;
        case CountKind::ActiveReservations: return kReservations;
        case CountKind::LoanDays: return kLoanDays;
        case CountKind::ItemsPerMember: return kItems;
    }
    return kOrder;
}

std::optional<std::string> countRefusal(CountKind kind, long long value) {
    const CountRange& range = countRange(kind);
    if (value >= range.minimum && value <= range.maximum) return std::nullopt;
    return std::string(range.sentence);
}

void requireCount(CountKind kind, long long value) {
    if (auto refusal = countRefusal(kind, value)) throw StateError(*refusal);
}

}  // namespace shelvora::field_bounds
