#include "core/database/sqlite/memory_statement_journals.h"

#include <exception>
#include <string>

namespace shelvora::sqlite {

namespace {

// PRAGMA temp_store: 0 the build's default, 1 files, 2 memory.
constexpr long long kTempStoreMemory = 2;

}  // namespace

MemoryStatementJournals::MemoryStatementJournals(WithConnection withConnection)
    : _withConnection(std::move(withConnection)) {
    _withConnection([&](Connection& db) {
        // Inside a transaction the engine refuses the change, and the transaction's journals are
        // placed already.
        if (db.inTransaction()) return;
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
            if (!db.inTransaction()) db.execute("PRAGMA temp_store = " + std::to_string(*_previous));
        });
    } catch (const std::exception&) {
        // The journals stay in memory; nothing stored depends on where they are.
    }
}

}  // namespace shelvora::sqlite
