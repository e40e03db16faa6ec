#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// What the periodical register page reads from its rows and decides without the screen: the
// row helpers, the status vocabulary with its colours, the request (search, library, sort and
// page), the newest-load counter, the selection, the row actions a user is offered, the edit
// dialog's change test and the outcome messages of an edit or a delete.
namespace shelvora {

struct PeriodicalRegisterTexts;

namespace periodical_register {

using Json = nlohmann::ordered_json;

// --- Row helpers ----------------------------------------------------------------------------

// The value as trimmed text (numbers written out); empty when missing or null.
std::string text(const Json& row, std::string_view key);
// True unless the row's "accessionEnabled" is the boolean false.
bool accessionEnabled(const Json& row);
// The row's "accessionNumbers" (or "copyIds") as trimmed texts, empty ones dropped.
std::vector<std::string> accessions(const Json& row);
std::vector<std::string> copyIds(const Json& row);
// Whether the accession search field, column and export column exist: no rows, or at least one
// row with accession numbers enabled.
bool showAccessions(const Json& rows);
// A stored date or timestamp shown in the user's date pattern; `notAvailable` when blank.
std::string date(const Json& row, std::string_view key, std::string_view datePattern, std::string_view notAvailable);
// "Volume Number: 3 · Issue: 12" from the texts; "N/A" when both are blank.
std::string issue(const Json& row, const PeriodicalRegisterTexts& texts);
// The trimmed volume and issue numbers, the non-empty ones joined by " / " (the export's form).
std::string volumeSlashIssue(const Json& row);
// The row's "copyCount" as stored; 0 when missing.
Json copyCount(const Json& row);
// The row's "copyCount" as shown in the table.
std::string copyCountText(const Json& row);

// --- Status ---------------------------------------------------------------------------------

// Trimmed, lower case, blanks turned into "_" ("Missing " gives "missing").
std::string normalizedStatus(std::string_view status);
struct StatusStyle {
    std::string key;            // the normalised status
    std::uint32_t light = 0;    // opaque RGB on the light theme
    std::uint32_t dark = 0;     // and on the dark one
    std::string_view label;     // in the texts' language
};
// The badge of a status; anything unknown reads "Received" in slate, a blank one is "received".
StatusStyle statusStyle(std::string_view status, const PeriodicalRegisterTexts& texts);

// --- Request --------------------------------------------------------------------------------

inline constexpr int kPageSizes[] = {10, 25, 50, 100};

struct RegisterRequest {
    std::string search;  // applied, trimmed
    std::string searchField = "all";
    std::string searchMatch = "contains";
    std::string libraryId;  // empty: every library the user may see
    std::string sortKey = "arrivalDate";
    bool sortAscending = false;  // newest received first
    int page = 0;
    int pageSize = 25;

    int offset() const { return page * pageSize; }
    // 1 while a library is chosen, else 0.
    int activeFilterCount() const;
    // The same key flips the direction; another key sorts by it ascending. Back to page 0.
    void toggleSort(const std::string& key);
};

// The search fields offered, in order ("accession" only while accessions show).
std::vector<std::string> searchFieldKeys(bool withAccessions);
// The table column that shows the sort arrow; -1 for a key no column sorts by.
int sortColumn(const std::string& sortKey, bool withAccessions);
// The sort key of a table column; empty for a column that does not sort.
std::string columnSortKey(int column, bool withAccessions);
// The column widths in order; they add up to 1,720 with accessions and 1,540 without.
std::vector<int> columnWidths(bool withAccessions);

// Marks the newest load: a load remembers the value start() gave it and counts only while it is
// still the newest; invalidate() drops every load under way.
class LoadGeneration {
public:
    std::uint64_t start() { return ++_value; }
    void invalidate() { ++_value; }
    bool isNewest(std::uint64_t token) const { return token == _value; }
    std::uint64_t value() const { return _value; }

private:
    std::uint64_t _value = 0;
};

// The ids of the ticked rows of the loaded page.
class RegisterSelection {
public:
    void tick(const std::string& id, bool ticked);
    // Every loaded row's id, or none.
    void tickAll(const Json& rows, bool ticked);
    void clear() { _ids.clear(); }
    bool contains(const std::string& id) const { return _ids.contains(id); }
    bool empty() const { return _ids.empty(); }
    std::size_t size() const { return _ids.size(); }
    // True when rows are loaded and every loaded row is ticked.
    bool allTicked(const Json& rows) const;
    // The rows to export: every row without a selection, else the ticked ones in order.
    Json exportRows(const Json& rows) const;
    const std::set<std::string>& ids() const { return _ids; }

private:
    std::set<std::string> _ids;
};

// --- Row actions ----------------------------------------------------------------------------

enum class RowAction {
    ViewDetails,
    ViewIssueHistory,
    ViewHistory,
    CopyAccession,
    CopyInformation,
    EditCopyDetails,
    ReportLost,
    ReportDamaged,
    DeleteEntry,
};
// The row's actions in menu order for a user: audit history with "audit_logs.view", the copy
// actions while accessions are enabled, editing with "collections.update", the condition reports
// with "circulation.return" (the circulation service refuses without it), deletion for an
// administrator with "collections.delete".
std::vector<RowAction> rowActions(const Json& row, const std::function<bool(std::string_view)>& hasPermission,
                                  bool isAdmin);
bool isDestructive(RowAction action);
std::string_view actionLabel(RowAction action, const PeriodicalRegisterTexts& texts);

// --- Edit -----------------------------------------------------------------------------------

// The seven issue values in order.
const std::vector<std::string>& issueValueKeys();
// The stored date as the edit dialog takes it: the text up to its first "T".
std::string dateInput(const Json& row, std::string_view key);
// The issue values the dialog opens with.
Json openedIssueValues(const Json& row);
// The values compared as the dialog does: text fields trimmed; a date that is not yyyy-mm-dd
// read in the user's pattern when it parses.
std::string comparableValue(const std::string& key, const Json& values, std::string_view datePattern);
// Whether the edited values differ from those the dialog opened with.
bool issueDraftChanged(const Json& opened, const Json& edited, std::string_view datePattern);
// Only the values the user changed, trimmed (dates as yyyy-mm-dd when they read): the other
// copies of the issue keep their own vendor, price and the rest.
Json changedIssueValues(const Json& opened, const Json& edited, std::string_view datePattern);

// --- Outcomes -------------------------------------------------------------------------------

// The batch answer's "affected" as an integer (0 when unreadable) and the number of
// "skippedCopyIds" (0 when missing).
long long batchAffected(const Json& result);
std::size_t batchSkipped(const Json& result);
struct Outcome {
    std::string message;
    bool error = false;
};
// The feedback after an edit of an issue of `copyCount` copies.
Outcome editOutcome(const Json& result, std::size_t copyCount, const PeriodicalRegisterTexts& texts);
Outcome deleteOutcome(const Json& result, const PeriodicalRegisterTexts& texts);

// --- Delete ---------------------------------------------------------------------------------

// Title, volume and issue number, the non-empty ones joined by one blank.
std::string deleteConfirmText(const Json& row);
// Whether the typed text, trimmed, equals a non-empty confirmation exactly.
bool deleteConfirmMatches(std::string_view confirmText, std::string_view typed);

}  // namespace periodical_register

// The edit dialog's change test, under the name the register's dialogs use.
inline bool periodicalRegisterIssueDraftChanged(const nlohmann::ordered_json& opened,
                                                const nlohmann::ordered_json& edited, std::string_view datePattern) {
    return periodical_register::issueDraftChanged(opened, edited, datePattern);
}

}  // namespace shelvora
