#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"
#include "features/acquisition_manager/domain/acquisition_item.h"

// What the acquisition editor does with its value map, kept apart from the widgets: the values it
// opens with, the checks of typed amounts and quantities, the lines it offers, the payload a save
// sends and the read-only summary.
namespace shelvora::acquisition_editor {

using Json = nlohmann::ordered_json;

// "create" and "update" edit a record; "view" only shows one; every other mode is an action.
bool isEditingMode(std::string_view mode);

// The value map on opening (before the default currency is known): the item's fields in the
// editing modes, else empty; copies of the item's lines; the preselected hand-off line; the
// starting request line; the editing defaults. `newKey` makes the starting line's "_key".
Json openingValues(std::string_view resource, std::string_view mode, const std::optional<AcquisitionItem>& item,
                   const std::string& newKey);
// The default currency where the map has none.
void completeOpening(Json& values, const std::string& currencyCode);

// A new request line: blank title and ISBN, "book", quantity 1, no price and its client key.
Json newRequestLine(const std::string& key, bool withIsbn = true);

// A stored amount as the field shows it: a number as units with two decimals, text unchanged.
std::string amountFieldText(const Json& value);
// What the field stores for typed text: the minor units when it reads, else the text as typed.
Json amountFieldValue(const std::string& text);
// A typed whole number ("3", " -3 "), else none ("2.5", "", "x").
std::optional<long long> wholeNumber(std::string_view text);
// What a quantity field stores: the whole number when it reads, else the text as typed.
Json quantityFieldValue(const std::string& text);
// The value as the text a field starts with (empty when absent or null).
std::string fieldText(const Json& values, std::string_view key);

// The text key of the message a field check gives, none when the value passes.
std::optional<std::string> checkRequired(const std::string& text);
std::optional<std::string> checkAmount(const std::string& text, bool required);
// A request line's quantity: required, then a whole number of at least 1.
std::optional<std::string> checkLineQuantity(const std::string& text);
// A receipt quantity: a whole number of at least 0.
std::optional<std::string> checkReceiptQuantity(const std::string& text);

// An order line's quantity still to receive: "quantity" − "received_quantity" (missing = 0).
long long outstandingQuantity(const Json& line);
// A receipt line's accepted copies not yet handed off: "accepted_quantity" − "handed_off_quantity".
long long handoffRemaining(const Json& line);
// The receipt lines with copies left to hand off, in list order.
std::vector<Json> handoffLines(const Json& lines);
// The largest number of copies one hand-off adds.
inline constexpr long long kHandoffLimit = 100;
// A request holds 1 to 100 lines.
inline constexpr std::size_t kRequestLineLimit = 100;

// The hand-off quantity against the receipt line: a text key when it cannot be prepared.
std::optional<std::string> checkHandoffQuantity(const Json& line, long long quantity);

// The text key for a store code: its own row, else the row that holds its meaning, else the
// generic fallback ("errors_" + code answers it for unknown codes).
std::string errorKey(std::string_view code);

// A save's outcome before anything is sent: the payload, or the text key that stops it.
struct SavePlan {
    Json payload = Json::object();
    std::optional<std::string> errorKey;
};
// The payload of a save of the value map: without the "_label" companions, with the hand-off
// quantity as a number and the copies checked, the request lines required, and a receipt's
// quantities for every order line (0 where none were typed).
SavePlan savePlan(std::string_view resource, std::string_view mode, const Json& values);

// The entries of the read-only summary, each "label: value" in the summary's order.
std::vector<std::string> summaryEntries(AppLanguage language, const AcquisitionItem& item,
                                        const std::string& datePattern);
// One line of the summary: its title, a line break and the present quantities joined by " · ".
std::string lineSummary(AppLanguage language, const Json& line);

// The last returned record holds a budget warning.
bool hasBudgetWarning(const AcquisitionItem& item);

}  // namespace shelvora::acquisition_editor
