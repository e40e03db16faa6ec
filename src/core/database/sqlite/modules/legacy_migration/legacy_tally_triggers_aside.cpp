#include "core/database/sqlite/modules/legacy_migration/legacy_tally_triggers_aside.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <variant>

#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/copy_report_tally.h"

namespace shelvora::legacy_store {

TallyTriggersAside::TallyTriggersAside(sqlite::Connection& db, std::string_view table, std::int64_t rowsPerCount)
    : _db(db), _table(table), _rowsPerCount(std::max<std::int64_t>(1, rowsPerCount)) {
    if (!db.inTransaction()) return;
    std::array<std::string_view, 2> names{};
    std::size_t count = 0;
    if (table == "library_catalogs" && collection::collectionCountTallyReady(db)) {
        names[count++] = collection::collectionCountTallyHoldingInsertTrigger();
        _count = &collection::countHoldingsInRowids;
    } else if (table == "copies" && collection::copyReportTallyReady(db)) {
        for (const auto name : collection::copyReportTallyCopyTriggers()) names[count++] = name;
        _count = &collection::countCopiesInRowids;
    }
    if (count == 0) return;
    // New rows are told by their rowids only while the engine gives each the next one up.
    const auto last = db.queryValue("SELECT IFNULL(MAX(rowid), 0) FROM " + sqlite::quoteIdentifier(std::string(table)));
    const auto* rowid = last ? std::get_if<std::int64_t>(&last->storage()) : nullptr;
    if (rowid == nullptr || *rowid > std::numeric_limits<std::int64_t>::max() / 2) {
        _count = nullptr;
        return;
    }
    _lastRowid = *rowid;
    _triggers.emplace(db, std::span<const std::string_view>(names.data(), count));
}

TallyTriggersAside::~TallyTriggersAside() {
    if (!_triggers || !_db.inTransaction()) return;
    try {
        finish();
    } catch (...) {
        // The caller is already failing; its rollback brings the triggers back.
    }
}

void TallyTriggersAside::finish() {
    if (!_triggers) return;
    // A grouped statement sorts every row it counts, and the sort stays in memory up to the page
    // cache's size: counted a range of rowids at a time, the sort stays small however large the
    // load. The tallies only add up, so the ranges come to what one statement would.
    const auto highest = _db.queryValue("SELECT IFNULL(MAX(rowid), 0) FROM " + sqlite::quoteIdentifier(_table));
    const auto* last = highest ? std::get_if<std::int64_t>(&highest->storage()) : nullptr;
    for (std::int64_t first = _lastRowid + 1; last != nullptr && first <= *last; first += _rowsPerCount) {
        _count(_db, first, std::min(*last, first + _rowsPerCount - 1));
    }
    _triggers->restore();
    _triggers.reset();
}

}  // namespace shelvora::legacy_store
