#include "features/collection_manager/domain/collection_item_load_state.h"

#include <algorithm>
#include <cstdio>

#include "features/collection_manager/domain/collection_mutation_state.h"

namespace shelvora {

std::int64_t CollectionItemLoadState::begin(bool silent) {
    ++_generation;
    if (!silent) {
        _loading = true;
        _loadIndicator = true;
    }
    return _generation;
}

bool CollectionItemLoadState::applyRows(std::int64_t generation, std::vector<SessionCollectionRow> rows, long long total,
                                        long long elapsedMs) {
    if (!isLatest(generation)) return false;
    _lastLoadMs = elapsedMs;
    const auto received = static_cast<long long>(rows.size());
    _rows = std::move(rows);
    ++_rowsRevision;
    if (total >= 0) {
        _totalCount = total;
    } else if (_totalCount == 0) {
        _totalCount = received;
    }
    _loading = false;
    return true;
}

bool CollectionItemLoadState::applyCount(std::int64_t generation, long long count) {
    if (!isLatest(generation)) return false;
    _totalCount = count;
    return true;
}

void CollectionItemLoadState::finish(std::int64_t generation) {
    if (!isLatest(generation)) return;
    _loading = false;
    _loadIndicator = false;
}

bool CollectionItemLoadState::warnsAfterFailure(std::int64_t generation, bool mutation) const {
    return shouldShowCollectionRefreshWarning(_generation, mutation, generation);
}

bool CollectionItemLoadState::replaceRow(const SessionCollectionRow& saved) {
    bool replaced = false;
    for (auto& row : _rows) {
        const bool sameId = row.id == saved.id;
        const bool sameCatalogue = !row.catalogId.empty() && row.catalogId == saved.catalogId && !row.libraryIds.empty() &&
                                   !saved.libraryIds.empty() && row.libraryIds.front() == saved.libraryIds.front();
        if (sameId || sameCatalogue) {
            row = saved;
            replaced = true;
            ++_rowsRevision;
        }
    }
    return replaced;
}

void CollectionItemLoadState::removeRows(const std::set<std::string>& ids, long long remainingTotal) {
    std::erase_if(_rows, [&](const SessionCollectionRow& row) { return ids.count(row.id) > 0; });
    ++_rowsRevision;
    _totalCount = remainingTotal;
}

long long CollectionItemLoadState::effectiveTotal() const {
    return _totalCount > 0 ? _totalCount : static_cast<long long>(_rows.size());
}

std::string formatCollectionLoadTime(long long milliseconds) {
    const long long ms = std::max<long long>(milliseconds, 0);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%03lld", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

}  // namespace shelvora
