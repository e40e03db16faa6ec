#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The Qt-free state of the circulation page's records views (active loans, reservations,
// exceptions, history): what one load asks for, the page arithmetic of the pager, and the rows of
// the newest load with the ticked ids.
namespace shelvora::circulation_records {

using Json = nlohmann::ordered_json;

// The page sizes the records pager offers, and the history pager's.
inline constexpr int kRecordsPageSizes[] = {25, 50, 100, 250};
inline constexpr int kHistoryPageSizes[] = {10, 25, 50, 100};

// The controls of the records views. Every control that reloads starts again at the first page.
struct RecordsQuery {
    std::string view = "active_loans";  // "active_loans", "reservations", "exceptions" or "history"
    std::string search;
    std::string searchField = "all";
    std::string matchMode = "contains";
    std::string smartList = "all";
    std::string statusFilter = "all";  // in the history view: the event type
    std::string materialTypeFilter = "all";
    int page = 0;
    int pageSize = 25;

    // A new page size goes back to the first page.
    void changePageSize(int size);
    // A view switch forgets the status filter and starts at the first page.
    void changeView(const std::string& next);
};

// Pages the pager counts for a total: at least 1, at most 999,999.
long long recordsPageCount(long long total, int pageSize);

// One load of the current view. The history view asks for events (event type, library, page,
// search); the others for transactions with every control. A filter of "all" is not sent.
struct RecordsRequest {
    bool history = false;
    std::string libraryId;
    std::string view;
    std::string search;  // trimmed
    std::string searchField;
    std::string searchMatch;
    std::string smartList;
    std::optional<std::string> status;  // the event type in the history view
    std::optional<std::string> materialType;
    int limit = 25;
    int offset = 0;
};
RecordsRequest recordsRequest(const RecordsQuery& query, const std::string& libraryId);

// One answer: the map entries of "items" (anything else skipped) and "total" read as a whole
// number from its text (missing or unreadable: 0).
struct RecordsPage {
    std::vector<Json> rows;
    long long total = 0;
};
RecordsPage readRecordsAnswer(const Json& answer);

// The rows of the newest load and the ticked ids. Loads are numbered: an answer to an older load
// changes nothing, so a slow first page never replaces a newer one. Busy while the newest load runs.
class RecordsLoadState {
public:
    std::uint64_t begin();
    // True when the answer was taken: rows and total replaced, selection emptied.
    bool finish(std::uint64_t load, RecordsPage page, long long milliseconds);
    // A failed load keeps the rows; true when it was the newest (its failure is reported).
    bool fail(std::uint64_t load);
    bool busy() const { return _running != 0; }
    // Another long action of the page (batch, charge, reminder) holds the busy mark too.
    void setActionBusy(bool busy) { _actionBusy = busy; }
    bool anyBusy() const { return busy() || _actionBusy; }

    const std::vector<Json>& rows() const { return _rows; }
    long long total() const { return _total; }
    std::optional<long long> loadMilliseconds() const { return _milliseconds; }

    // Ticked ids, in the order they were ticked.
    const std::vector<std::string>& selectedIds() const { return _selected; }
    bool isSelected(const std::string& id) const;
    void setSelected(const std::string& id, bool on);
    // The header box: every row of the page, or none.
    void selectAllRows(bool on);
    bool allRowsSelected() const;
    void removeSelected(const std::vector<std::string>& ids);
    void clearSelection() { _selected.clear(); }
    // The ticked rows of the page, in row order.
    std::vector<Json> selectedRows() const;

private:
    std::uint64_t _latest = 0;
    std::uint64_t _running = 0;
    bool _actionBusy = false;
    std::vector<Json> _rows;
    long long _total = 0;
    std::optional<long long> _milliseconds;
    std::vector<std::string> _selected;
};

// A display label made from a key: pieces between underscores, hyphens and blanks, each with its
// first letter in upper case and the rest in lower case ("ready_for_pickup" -> "Ready For Pickup").
std::string recordsFilterLabel(const std::string& value);

// A filter's choices: the built-in ones, then the values seen in the rows under `key` (trimmed;
// lower-cased when `lowerCase`) that are new, labelled by recordsFilterLabel; all sorted by label
// in plain character order. The "all" choice is the caller's.
struct FilterChoice {
    std::string value;
    std::string label;
};
std::vector<FilterChoice> recordsFilterChoices(std::vector<FilterChoice> builtIns, const std::vector<Json>& rows,
                                               const char* key, bool lowerCase);

// The id of a row as text (the selection key).
std::string recordRowId(const Json& row);

}  // namespace shelvora::circulation_records
