#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/collection_import_progress.h"
#include "features/collection_manager/domain/collection_import_validation.h"

// What the import dialog computes from its validated rows on every redraw (filter, search, the
// shown page with its error pages, the counts) and the files it writes (template and issues), plus
// the fixes of the issue fix dialog. No widgets: the dialog shows what these answer.
namespace shelvora {

inline constexpr int kCollectionImportPageSize = 25;
inline constexpr std::size_t kCollectionImportFixGroup = 75;

// Valid and without warnings.
bool collectionImportRowReady(const CollectionImportPreviewRow& row);
bool collectionImportRowHasIssues(const CollectionImportPreviewRow& row);
bool collectionImportRowHasFileConflict(const CollectionImportPreviewRow& row);

// What the filters and counts read of a row, one byte each: a pass over the states of 100,000
// rows takes far less than one over the rows themselves, which are some hundred bytes apart.
enum CollectionImportRowStateBit : std::uint8_t {
    kCollectionImportRowErrors = 1,
    kCollectionImportRowWarnings = 2,
    kCollectionImportRowValid = 4,
};
using CollectionImportRowStates = std::vector<std::uint8_t>;
std::uint8_t collectionImportRowState(const CollectionImportPreviewRow& row);
CollectionImportRowStates collectionImportRowStates(const std::vector<CollectionImportPreviewRow>& rows);

struct CollectionImportPreviewCounts {
    std::size_t rows = 0;
    std::size_t valid = 0;
    std::size_t issues = 0;
    bool allReady = false;
};
CollectionImportPreviewCounts collectionImportPreviewCounts(const std::vector<CollectionImportPreviewRow>& rows);
CollectionImportPreviewCounts collectionImportPreviewCounts(const CollectionImportRowStates& states);

struct CollectionImportPreviewPage {
    std::vector<std::size_t> rows;  // positions in the preview rows of the shown page
    std::size_t filteredRows = 0;
    int pageCount = 1;
    int shownPage = 0;
    std::set<int> errorPages;
    // The page bar's count: every page under the "errors" filter, else the pages with errors.
    int errorPageCount = 0;
};

// Filter ("all", "errors", "warnings", "ready"), search (row number, texts, messages) and the page.
CollectionImportPreviewPage collectionImportPreviewPage(const std::vector<CollectionImportPreviewRow>& rows,
                                                        const std::string& filter, const std::string& query, int page);
// The same with the rows' states at hand (those of `rows`, position by position); only a search
// reads the rows.
CollectionImportPreviewPage collectionImportPreviewPage(const std::vector<CollectionImportPreviewRow>& rows,
                                                        const CollectionImportRowStates& states,
                                                        const std::string& filter, const std::string& query, int page);

// A type whose key is "journal", "magazine", "newspaper" or "periodical" shows ISSN, not ISBN.
bool collectionImportShowsIssn(const std::string& materialTypeKey);

// Rows of text cells as CSV: cells with a comma, a quote, CR or LF quoted (quotes doubled), ","
// between cells, CR LF between rows, none at the end. With `guardFormulas`, a cell whose first
// character after white space and control characters is =, +, - or @ gets a leading "'".
std::string collectionImportToCsv(const std::vector<std::vector<std::string>>& rows, bool guardFormulas);

// The issues export: the header and one line per row with errors or warnings, in file order.
std::vector<std::vector<std::string>> collectionImportIssuesTable(const std::vector<CollectionImportPreviewRow>& rows,
                                                                  bool issnColumn);
std::string collectionImportTemplateFileName(const std::string& materialTypeKey);
std::string collectionImportIssuesFileName(const std::string& isoDate);

// The import plan of the rows as validation makes it.
nlohmann::ordered_json collectionImportPreviewRowsSummary(const std::vector<CollectionImportPreviewRow>& rows);

// One fix of the issue fix dialog.
struct CollectionImportFix {
    nlohmann::ordered_json columnUpdates = nlohmann::ordered_json::object();
    bool applySimilar = false;
    bool applyColumn = false;
    bool ignoreAllImageWarnings = false;
    std::optional<std::string> key;
    std::optional<std::string> issueCode;
    std::optional<std::string> fixType;

    bool touchesSeveralRows() const { return applySimilar || applyColumn || ignoreAllImageWarnings; }
};

// The value of a row's source cell under the normal form of `key` (the later column winning), trimmed.
std::string collectionImportSourceValue(const nlohmann::ordered_json& sourceRow, const std::string& key);

// Positions of the rows a fix touches, in order.
std::vector<std::size_t> collectionImportFixTouchedRows(const std::vector<CollectionImportPreviewRow>& rows,
                                                        const CollectionImportPreviewRow& current,
                                                        const CollectionImportFix& fix);

// What a fix changes: the rows it rebuilt and those whose file conflicts changed with them, by
// position, so that a fix of one row among 100,000 copies a few rows rather than the list.
struct CollectionImportFixResult {
    std::vector<std::pair<std::size_t, CollectionImportPreviewRow>> changedRows;  // in position order
    nlohmann::ordered_json summary;
    // The index of the rows as the fix leaves them.
    std::shared_ptr<CollectionImportPreviewIndex> index;
    std::optional<CollectionImportPreviewRow> row;  // the current row rebuilt
    std::size_t touched = 0;

    // Puts the changed rows into `rows`, the list the fix was worked out on, and answers the rows
    // they replaced (a column fix replaces every row: the caller may free them off the UI thread).
    std::vector<CollectionImportPreviewRow> applyTo(std::vector<CollectionImportPreviewRow>& rows) &&;
};

// Rebuilds the touched rows in groups of 75 (progress after each group for a group fix), then
// works out the accession conflicts of the rows that share an accession with them and sums up the
// plan again. `index` is that of `rows` and is brought up to date (the result holds it); without
// one it is built from all rows first.
CollectionImportFixResult applyCollectionImportFix(const std::vector<CollectionImportPreviewRow>& rows,
                                                   const CollectionImportPreviewRow& current,
                                                   const CollectionImportFix& fix,
                                                   const CollectionImportValidator& validator,
                                                   const std::function<void(const CollectionImportProgress&)>& onProgress,
                                                   std::shared_ptr<CollectionImportPreviewIndex> index = nullptr);

}  // namespace shelvora
