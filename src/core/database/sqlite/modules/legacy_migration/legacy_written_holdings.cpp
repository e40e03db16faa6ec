#include "core/database/sqlite/modules/legacy_migration/legacy_written_holdings.h"

#include "core/database/sqlite/bounded_sort_memory.h"

namespace shelvora::legacy_store {

namespace {

void run(sqlite::Statement& statement, const sqlite::Params& params) {
    statement.bind(params);
    while (statement.step()) {
    }
    statement.reset();
}

}  // namespace

WrittenHoldings::WrittenHoldings(sqlite::Connection& db) : _db(db) {
    _db.execute("DROP TABLE IF EXISTS temp.legacy_written_holdings");
    _db.execute("DROP TABLE IF EXISTS temp.legacy_written_copies");
    _db.execute(
        "CREATE TEMP TABLE legacy_written_holdings (seq INTEGER PRIMARY KEY, id TEXT NOT NULL, written INTEGER NOT "
        "NULL)");
    // The copies' index is built once, before the first read, rather than kept up copy by copy.
    _db.execute(
        "CREATE TEMP TABLE legacy_written_copies (seq INTEGER PRIMARY KEY, holding_id TEXT NOT NULL, id TEXT NOT NULL, "
        "accession TEXT)");
    _insertHolding.emplace(_db, "INSERT INTO temp.legacy_written_holdings (id, written) VALUES (?, ?)");
    _insertCopy.emplace(_db, "INSERT INTO temp.legacy_written_copies (holding_id, id, accession) VALUES (?, ?, ?)");
}

void WrittenHoldings::holding(const std::string& id, bool written) {
    run(*_insertHolding, {id, written});
    ++_holdings;
    if (written) ++_writtenHoldings;
}

void WrittenHoldings::copy(const std::string& holdingId, const std::string& id, const Json& accession) {
    // The accession as its JSON text, so that it reads back as the bundle gave it.
    run(*_insertCopy, {holdingId, id, accession.is_null() ? sqlite::Value() : sqlite::Value(accession.dump())});
}

void WrittenHoldings::insertIdsSince(std::int64_t before, const std::string& insertInto) {
    _db.execute(insertInto + "SELECT id FROM temp.legacy_written_holdings WHERE seq > ? ORDER BY id", {before});
}

void WrittenHoldings::forEachHolding(const std::function<void(const std::string& id)>& visit) {
    sqlite::Statement rows(_db, "SELECT id FROM temp.legacy_written_holdings ORDER BY seq");
    while (rows.step()) visit(rows.columnText(0));
}

WrittenHoldings::Cursor WrittenHoldings::writtenHoldingsWithCopies() {
    // An index over every copy the publication wrote: its sort is bounded like the tables' own.
    const sqlite::BoundedSortMemory sorts(_db, sqlite::kIndexBuildSortKiB);
    _db.execute(
        "CREATE INDEX IF NOT EXISTS temp.legacy_written_copies_holding ON legacy_written_copies (holding_id, seq)");
    return Cursor(_db);
}

WrittenHoldings::Cursor::Cursor(sqlite::Connection& db)
    : _rows(db,
            "SELECT h.seq, h.id, c.id, c.accession FROM temp.legacy_written_holdings h "
            "LEFT JOIN temp.legacy_written_copies c ON c.holding_id = h.id WHERE h.written ORDER BY h.seq, c.seq") {}

std::optional<WrittenHoldings::Cursor::Holding> WrittenHoldings::Cursor::next() {
    if (_done) return std::nullopt;
    if (!_pending && !_rows.step()) {
        _done = true;
        return std::nullopt;
    }
    // The cursor stands on the holding's first row; its copies follow until the next holding.
    Holding holding;
    holding.id = _rows.columnText(1);
    const std::int64_t seq = _rows.columnInt(0);
    do {
        if (_rows.isNull(2)) continue;
        holding.itemIds.push_back(_rows.columnText(2));
        if (!_rows.isNull(3)) holding.accessions.push_back(Json::parse(_rows.columnTextView(3)));
    } while ((_pending = _rows.step()) && _rows.columnInt(0) == seq);
    if (!_pending) _done = true;
    return holding;
}

void WrittenHoldings::drop() {
    _insertHolding.reset();
    _insertCopy.reset();
    _db.execute("DROP TABLE IF EXISTS temp.legacy_written_copies");
    _db.execute("DROP TABLE IF EXISTS temp.legacy_written_holdings");
}

}  // namespace shelvora::legacy_store
