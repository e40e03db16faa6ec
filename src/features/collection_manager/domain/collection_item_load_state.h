#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/collection_manager/domain/session_collection_row.h"

// The loaded page of the collections list and the guard that keeps overlapping loads apart: every
// load gets the next generation, and only the newest one may change rows, totals or flags.
namespace shelvora {

class CollectionItemLoadState {
public:
    // Starts a load; a visible one sets the loading flags.
    std::int64_t begin(bool silent);
    bool isLatest(std::int64_t generation) const { return generation == _generation; }

    // The rows of a load (total below 0: not counted). False when the load was overtaken.
    bool applyRows(std::int64_t generation, std::vector<SessionCollectionRow> rows, long long total, long long elapsedMs);
    // The count of a load. False when the load was overtaken.
    bool applyCount(std::int64_t generation, long long count);
    // The end of a load, whatever happened: clears the flags when it is still the newest.
    void finish(std::int64_t generation);
    // Whether a failed reload should warn that saved changes are not shown yet.
    bool warnsAfterFailure(std::int64_t generation, bool mutation) const;

    // Puts a saved row in place of its row: same id, or same non-empty catalogue id and first
    // library. A row that matches none is not added. False when nothing matched.
    bool replaceRow(const SessionCollectionRow& saved);
    // The rows of a batch delete leave at once, the total becomes the remaining one.
    void removeRows(const std::set<std::string>& ids, long long remainingTotal);

    const std::vector<SessionCollectionRow>& rows() const { return _rows; }
    long long totalCount() const { return _totalCount; }
    // The total, or the number of rows while nothing was counted.
    long long effectiveTotal() const;
    bool loading() const { return _loading; }
    bool loadIndicator() const { return _loadIndicator; }
    std::optional<long long> lastLoadMs() const { return _lastLoadMs; }
    std::int64_t generation() const { return _generation; }
    // Counts every change of the rows (a view rebuilds its rows only when it moved).
    std::uint64_t rowsRevision() const { return _rowsRevision; }

private:
    std::vector<SessionCollectionRow> _rows;
    long long _totalCount = 0;
    std::optional<long long> _lastLoadMs;
    std::int64_t _generation = 0;
    std::uint64_t _rowsRevision = 0;
    bool _loading = false;
    bool _loadIndicator = false;
};

// A load or run duration as "MM:SS:mmm" (minutes not wrapped at 60; negative counts as 0).
std::string formatCollectionLoadTime(long long milliseconds);

}  // namespace shelvora
