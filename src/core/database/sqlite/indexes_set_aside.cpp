#include "core/database/sqlite/indexes_set_aside.h"

#include <algorithm>

namespace shelvora::sqlite {

IndexesSetAside::IndexesSetAside(Connection& db, const std::string& table, std::span<const std::string_view> keep)
    : _db(db) {
    if (!db.inTransaction()) return;
    // origin 'c': made by CREATE INDEX; the stored text makes it again as it was. The table's
    // list is read once: joined to the schema table, the engine listed it again for every row of
    // the schema (about 10 ms a table in a store of the catalogue's size).
    const auto indexes = db.query(
        "SELECT m.name, m.sql FROM sqlite_master m WHERE m.type = 'index' AND m.sql IS NOT NULL AND m.name IN "
        "(SELECT l.name FROM pragma_index_list(?) l WHERE l.origin = 'c' AND l.\"unique\" = 0) ORDER BY m.rowid",
        {table});
    for (const auto& index : indexes) {
        const std::string name = index.at("name").get<std::string>();
        if (std::find(keep.begin(), keep.end(), name) != keep.end()) continue;
        db.execute("DROP INDEX " + quoteIdentifier(name));
        _definitions.emplace_back(name, index.at("sql").get<std::string>());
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
    const bool measured = !_definitions.empty() && _db.tableExists("sqlite_stat1");
    while (!_definitions.empty()) {
        const auto [name, sql] = _definitions.front();
        _db.execute(sql);
        if (measured) _db.execute("ANALYZE " + quoteIdentifier(name));
        _definitions.erase(_definitions.begin());
    }
}

}  // namespace shelvora::sqlite
