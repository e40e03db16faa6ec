#include "core/database/sqlite/memory_statement_journals.h"

#include <sqlcipher/sqlite3.h>

#include <exception>
#include <optional>
#include <string>

namespace shelvora::sqlite {

namespace {

// PRAGMA temp_store: 0 the build's default, 1 files, 2 memory.
constexpr long long kTempStoreMemory = 2;

// The engine names no file for a temporary database it has not opened; any statement that reads
// the temporary schema opens it.
bool temporaryDatabaseClosed(Connection& db) { return sqlite3_db_filename(db.handle(), "temp") == nullptr; }

// Puts the temporary storage in memory; answers the place it had when it was elsewhere.
std::optional<long long> moveTemporaryStorageToMemory(Connection& db) {
    const auto current = db.queryValue("PRAGMA temp_store");
    if (!current) return std::nullopt;
    const long long value = current->toJson().get<long long>();
    if (value == kTempStoreMemory) return std::nullopt;
    db.execute("PRAGMA temp_store = " + std::to_string(kTempStoreMemory));
    return value;
}

}  // namespace

bool temporaryStorageChangeable(Connection& db) {
    if (db.inTransaction()) return false;
    // Closed, it holds nothing; asked, it would open.
    if (temporaryDatabaseClosed(db)) return true;
    return !db.queryValue("SELECT 1 FROM temp.sqlite_master LIMIT 1").has_value();
}

TransactionJournalsInMemory::TransactionJournalsInMemory(Connection& db) : _db(db) {
    if (db.inTransaction() || !temporaryDatabaseClosed(db)) return;
    _previous = moveTemporaryStorageToMemory(db);
}

void TransactionJournalsInMemory::began() {
    // Refused inside the transaction once the temporary database is open; the destructor then
    // sets it back after the transaction.
    if (!_previous || !temporaryDatabaseClosed(_db)) return;
    _db.execute("PRAGMA temp_store = " + std::to_string(*_previous));
    _previous.reset();
}

TransactionJournalsInMemory::~TransactionJournalsInMemory() {
    if (!_previous || _db.inTransaction()) return;
    try {
        _db.execute("PRAGMA temp_store = " + std::to_string(*_previous));
    } catch (const std::exception&) {
        // The storage stays in memory until the next change; nothing stored depends on it.
    }
}

MemoryStatementJournals::MemoryStatementJournals(WithConnection withConnection)
    : _withConnection(std::move(withConnection)) {
    _withConnection([&](Connection& db) {
        if (temporaryStorageChangeable(db)) _previous = moveTemporaryStorageToMemory(db);
    });
}

MemoryStatementJournals::~MemoryStatementJournals() {
    if (!_previous) return;
    try {
        _withConnection([&](Connection& db) {
            if (temporaryStorageChangeable(db)) db.execute("PRAGMA temp_store = " + std::to_string(*_previous));
        });
    } catch (const std::exception&) {
        // The journals stay in memory; nothing stored depends on where they are.
    }
}

void releaseTemporaryDatabase(Connection& db) {
    if (!temporaryStorageChangeable(db)) return;
    const auto current = db.queryValue("PRAGMA temp_store");
    if (!current) return;
    const long long value = current->toJson().get<long long>();
    db.execute("PRAGMA temp_store = " + std::to_string(value == kTempStoreMemory ? 1 : kTempStoreMemory));
    db.execute("PRAGMA temp_store = " + std::to_string(value));
}

}  // namespace shelvora::sqlite
