#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shelvora::acquisitions {

using Json = nlohmann::ordered_json;

inline constexpr long long kMaxAmountMinor = 1'000'000'000'000'000LL;  // 10^15

// Every code the acquisition store raises, and every action its activity history records; each has
// a text on the acquisition screens ("errors_" / "events_" rows).
inline constexpr std::string_view kAcquisitionFailureCodes[] = {
    "budget_below_obligations", "budget_consistency_error", "budget_currency_mismatch", "budget_exceeded",
    "budget_mismatch",          "budget_required",          "budget_terms_locked",      "budget_unavailable",
    "currency_unsupported",     "different_approver_required", "expense_already_linked", "expense_mismatch",
    "forbidden",                "handoff_copy_count_mismatch", "handoff_quantity_exceeded", "handoff_unavailable",
    "idempotency_conflict",     "invalid_payload",          "invalid_transition",       "not_found",
    "receipt_quantity_exceeded", "supplier_number_conflict", "vendor_in_use",           "vendor_inactive",
    "vendor_unavailable",       "version_conflict"};
inline constexpr std::string_view kAcquisitionEventActions[] = {
    "updated", "saved", "deleted", "ordered", "received", "approve", "reject",
    "submit",  "cancel", "complete", "handoff", "issue", "record"};

// Throws AcquisitionException with the code.
[[noreturn]] void acqFail(const std::string& code);

// The member of a map, null when the map lacks it (or is no map).
const Json& acqMember(const Json& map, std::string_view key);

// The value's text form untrimmed: a text as it is, null as the empty text, anything else as
// JSON writes it.
std::string acqRawText(const Json& value);

// The value as text, trimmed; "invalid_payload" when required and empty, or longer than max
// characters.
std::string acqText(const Json& value, std::size_t max = 200, bool required = false);

// A JSON integer (not a text, not a fraction) within min and max inclusive; else "invalid_payload".
long long acqInt(const Json& value, long long min = 0, long long max = kMaxAmountMinor);

// The default for null or absent; true for true or 1; false for anything else.
bool acqBool(const Json& value, bool fallback);

// Whether the value is a boolean, 0 or 1 (what a stored flag may be saved from).
bool acqIsFlag(const Json& value);

// A "YYYY-MM-DD" text naming a real calendar day; else "invalid_payload".
std::string acqDate(const Json& value);

// A three-letter currency code known to the currency table, upper-cased: "invalid_payload" when
// absent or longer than three characters, "currency_unsupported" when not a known code.
std::string acqCurrency(const Json& value);

// Passes when the payload's "version" is the stored version; else "version_conflict".
void acqVersion(const Json& row, const Json& payload);

// A stored integer column of a row; 0 when absent or not an integer.
long long acqInteger(const Json& row, std::string_view key);

// The number of characters (code points) of UTF-8 text.
std::size_t acqLength(std::string_view text);

}  // namespace shelvora::acquisitions
