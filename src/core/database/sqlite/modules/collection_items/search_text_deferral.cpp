#include "core/database/sqlite/modules/collection_items/search_text_deferral.h"

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::collection {

SearchTextDeferral::SearchTextDeferral(sqlite::Connection& db, const char* markerTable, Rewrite rewrite)
    : _db(db), _rewrite(rewrite) {
    if (!db.inTransaction() || !db.tableExists(markerTable)) return;
    db.execute("INSERT OR IGNORE INTO " + std::string(markerTable) + " (id) VALUES (1)");
    // The marker row was already there: an enclosing deferral owns it.
    _owner = db.changes() == 1;
}

SearchTextDeferral::~SearchTextDeferral() {
    if (!_owner) return;
    try {
        finish();
    } catch (...) {
        // Only on a failed write: its transaction rolls the deferral back with everything else.
    }
}

void SearchTextDeferral::finish() {
    if (release()) _rewrite(_db);
}

bool SearchTextDeferral::release() {
    const bool owner = _owner;
    _owner = false;
    return owner;
}

}  // namespace shelvora::collection
