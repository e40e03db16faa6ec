#include "core/database/sqlite/memory_statement_journals.h"

#include <exception>
#include <string>

namespace shelvora::sqlite {

namespace {

// PRAGMA temp_store: 0 the build's default, 1 files, 2 memory.
constexpr long long kTempStoreMemory = 2;

}  // namespace

bool temporaryStorageChangeable(Connection& db) {
    return !db.inTransaction() && !db.queryValue("SELECT 1 FROM temp.sqlite_master LIMIT 1").has_value();
}

MemoryStatementJournals::MemoryStatementJournals(WithConnection withConnection)
    : _withConnection(std::move(withConnection)) {
    _withConnection([&](Connection& db) {
        if (!temporaryStorageChangeable(db)) return;
        const auto current = db.queryValue("PRAGMA temp_store");
        if (!current) return;
        const long long value = current->toJson().get<long long>();
        if (value == kTempStoreMemory) return;
        db.execute("PRAGMA temp_store = " + std::to_string(kTempStoreMemory));
        _previous = value;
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
