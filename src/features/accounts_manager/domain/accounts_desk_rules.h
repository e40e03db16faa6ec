#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"
#include "core/models/account_record_kind.h"

namespace shelvora {

struct AccountsDeskTexts;
struct CollectionMaterialTypePreset;

namespace accounts_desk {

using Json = nlohmann::ordered_json;

// The four sections of the accounts manager page, fixed for the page's life.
enum class Section { desk, invoice, donation, expense };
// "invoice", "donation", "expense"; any other key is the desk.
Section sectionOf(std::string_view key);
std::string_view sectionKey(Section section);
// The record kind a section lists; none for the desk (ledger transactions).
std::optional<AccountRecordKind> recordKind(Section section);
std::string_view sectionTitle(const AccountsDeskTexts& texts, Section section);
// The label of the section's create button; none on the desk.
std::optional<std::string_view> createLabel(const AccountsDeskTexts& texts, Section section);

// Status labels and colours (a ledger row's "direction" stands in for a missing status).
std::string statusLabel(const AccountsDeskTexts& texts, std::string_view value);
// 0xRRGGBB: blue-grey, amber, green, red or orange.
std::uint32_t statusColour(std::string_view value);
// The value a row's badge shows: "status", else "direction", else empty.
std::string rowStatus(const Json& row);

// The integer rule: a number gives its whole part; any other value is read as the text of a
// whole number; anything that does not read, and a missing value, give 0.
long long integerOf(const Json& value);
long long integerField(const Json& map, std::string_view key);
// A member as text: a string as it is, a number as written; empty for null, missing or others.
std::string textField(const Json& map, std::string_view key);
// The first of the keys whose text is not empty, else `fallback`.
std::string firstText(const Json& map, std::initializer_list<std::string_view> keys, std::string_view fallback = "");
// The list members of `value` that are objects, in order; missing or not a list gives none.
std::vector<Json> mapsOf(const Json& value);

// The money rule: the amount by the integer rule, as hundredths of the currency (the row's own
// code, else the page currency), in the locale's currency format. The locale is the interface
// language's ("en", "bn", "ar").
std::string moneyText(const Json& amount, std::string_view currencyCode, std::string_view pageCurrency,
                      std::string_view locale);
// The page currency: the summary's "currencyCode", else the organization's, upper-cased.
std::string pageCurrency(const Json& summary, std::string_view organizationCurrency);
// The ICU locale name of an interface language.
std::string_view localeName(AppLanguage language);

// A material type as the record dialog offers it: a user-defined type by its own name, a
// built-in key by its label in the language, any other type by its name.
std::string materialTypeLabel(const CollectionMaterialTypePreset& type, AppLanguage language);
// An audit event's label; an unknown code with its underscores as blanks.
std::string eventLabel(const AccountsDeskTexts& texts, std::string_view code);
// A financial document type's label; an unknown type as stored.
std::string documentTypeLabel(AppLanguage language, std::string_view type);
// A payment method key's label; an unknown key as stored.
std::string methodLabel(const AccountsDeskTexts& texts, std::string_view method);
// The payment methods in the order the selects offer them.
const std::vector<std::string_view>& paymentMethods();

// Typed money. The field keeps only the leading part of the text that reads as digits with at
// most one decimal point and at most two decimals ("12.345" keeps "12.34").
std::string filterAmountText(std::string_view typed);
// The decimal text read exactly into minor units, rounded half away from zero at the third
// decimal; none for empty or unreadable text (letters, signs, a second point) or an amount
// beyond 15 digits.
std::optional<long long> parseAmountMinor(std::string_view text);
// Minor units written with exactly two decimals (1250 gives "12.50").
std::string amountText(long long minor);

// Idempotency keys: the kind ("invoice", "donation", "expense" or "payment"), a hyphen and the
// attempt's time in microseconds since the Unix epoch. Two attempts never share a key, also
// when the clock has not moved between them.
std::string idempotencyKey(std::string_view kind, std::chrono::system_clock::time_point now);

// Row menus.
enum class RowAction { viewDetails, recordPayment, editInvoice, addToCatalogue, cancelRecord };
struct RowActionEntry {
    RowAction action;
    bool enabled = true;
    bool destructive = false;
    friend bool operator==(const RowActionEntry&, const RowActionEntry&) = default;
};
using PermissionCheck = std::function<bool(std::string_view key)>;
std::vector<RowActionEntry> rowActions(Section section, const Json& row, const PermissionCheck& holds);
// The section's create key, or none for the desk.
std::optional<std::string_view> createPermission(Section section);
// "Document settings" is offered with both keys: the categories key that names the action and
// the organization key the store saves the settings with.
bool mayOpenDocumentSettings(const PermissionCheck& holds);

// The statuses of the section's filter (the empty value first: "All statuses").
std::vector<std::pair<std::string, std::string>> statusFilterChoices(const AccountsDeskTexts& texts, Section section);

// The page's query: search, period, status and paging. Every change but paging returns to the
// first page.
struct PageQuery {
    std::string search;
    std::optional<std::string> dateFrom;  // "yyyy-MM-dd"
    std::optional<std::string> dateTo;
    std::optional<std::string> status;
    int pageSize = 50;
    int offset = 0;

    // Choosing From moves an earlier To to the same day; choosing To changes To only.
    void chooseFrom(const std::string& day);
    void chooseTo(const std::string& day);
    // The empty value clears the filter.
    void chooseStatus(const std::string& value);
    // Clears the period and the status, keeps the search.
    void clearFilters();
    bool hasFilters() const { return dateFrom || dateTo || status; }
    void setSearch(std::string text);
    void setPageSize(int size);
    void goToPage(int page);
    int page() const;
    // The trimmed search, none when blank.
    std::optional<std::string> searchText() const;
};
// total / size rounded up, held between 1 and 999,999.
int pageCount(long long total, int pageSize);

// One page of rows as a list answer holds it: "items" read leniently (entries that are not maps
// skipped) and "total" by the integer rule.
struct ListAnswer {
    std::vector<Json> rows;
    long long total = 0;
};
ListAnswer readListAnswer(const Json& answer);

// The table's cells of a row, by column.
// The record's day in the organization's date format.
std::string dateCell(const Json& row, std::string_view datePattern = "d/m/Y");
std::string referenceCell(const Json& row);
std::string partyCell(const Json& row);
std::string categoryCell(const Json& row);
std::string methodCell(const Json& row);
std::string responsibleCell(const Json& row);
// "total_minor" for invoices, "amount_minor" otherwise.
const char* amountKey(Section section);

}  // namespace accounts_desk
}  // namespace shelvora
