#include "core/database/sqlite/indexes_set_aside.h"

namespace shelvora::sqlite {

IndexesSetAside::IndexesSetAside(Connection& db, const std::string& table) : _db(db) {
    if (!db.inTransaction()) return;
    // origin 'c': made by CREATE INDEX; the stored text makes it again as it was.
    const auto indexes = db.query(
        "SELECT m.name, m.sql FROM pragma_index_list(?) l JOIN sqlite_master m ON m.type = 'index' AND m.name = l.name "
        "WHERE l.origin = 'c' AND l.\"unique\" = 0 AND m.sql IS NOT NULL ORDER BY m.rowid",
        {table});
    for (const auto& index : indexes) {
        db.execute("DROP INDEX " + quoteIdentifier(index.at("name").get<std::string>()));
        _definitions.push_back(index.at("sql").get<std::string>());
    }
}

IndexesSetAside::~IndexesSetAside() {
    if (_definitions.empty() || !_db.inTransaction()) return;
    try {
        restore();
    } catch (...) {
        // The caller is already failing; its rollback brings the indexes back.
    }
}

void IndexesSetAside::restore() {
    while (!_definitions.empty()) {
        _db.execute(_definitions.front());
        _definitions.erase(_definitions.begin());
    }
}

}  // namespace shelvora::sqlite
