#include "core/database/sqlite/indexes_set_aside.h"

#include <algorithm>
#include <set>

namespace shelvora::sqlite {

IndexesSetAside::IndexesSetAside(Connection& db, const std::string& table, std::span<const std::string_view> keep,
                                 std::span<const std::string_view> checkedAfterwards)
    : _db(db) {
    if (!db.inTransaction()) return;
    // origin 'c': made by CREATE INDEX; the stored text makes it again as it was. The table's
    // list leads the join, so the engine lists it once: led by the schema table, it listed it again
    // for every row of the schema (about 10 ms a table in a store of the catalogue's size).
    const auto indexes = db.query(
        "SELECT l.name, l.\"unique\" AS is_unique, l.origin, l.partial, m.sql, (SELECT group_concat(k, ',') FROM "
        "(SELECT CASE WHEN x.cid < 0 THEN NULL ELSE quote(x.name) || ' ' || quote(x.coll) END AS k "
        "FROM pragma_index_xinfo(l.name) x WHERE x.key = 1 ORDER BY k)) AS columns, "
        "(SELECT COUNT(*) FROM pragma_index_xinfo(l.name) x WHERE x.key = 1 AND x.cid < 0) AS expressions "
        "FROM pragma_index_list(?) l LEFT JOIN sqlite_master m ON m.type = 'index' AND m.name = l.name "
        "ORDER BY l.origin = 'c', m.rowid",
        {table});
    // The column sets whose uniqueness a staying key or unique index checks as each row is written.
    std::set<std::string> checked;
    for (const auto& index : indexes) {
        const std::string name = index.at("name").get<std::string>();
        const bool unique = index.at("is_unique").get<long long>() != 0;
        const bool created = index.at("origin").get<std::string>() == "c" && index.at("sql").is_string();
        const bool whole = index.at("partial").get<long long>() == 0 && index.at("expressions").get<long long>() == 0 &&
                           index.at("columns").is_string();
        const std::string columns = whole ? index.at("columns").get<std::string>() : std::string();
        const bool kept = std::find(keep.begin(), keep.end(), name) != keep.end();
        // A unique index over the very columns another staying one holds unique checks nothing more.
        const bool twin = unique && whole && checked.count(columns) > 0;
        const bool checkedLater =
            std::find(checkedAfterwards.begin(), checkedAfterwards.end(), name) != checkedAfterwards.end();
        if (!created || kept || (unique && !twin && !checkedLater)) {
            if (unique && whole) checked.insert(columns);
            continue;
        }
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
