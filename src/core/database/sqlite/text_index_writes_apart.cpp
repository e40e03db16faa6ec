#include "core/database/sqlite/text_index_writes_apart.h"

#include <algorithm>
#include <exception>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/text_index_merge_steps.h"

namespace shelvora::sqlite {

TextIndexWritesApart::TextIndexWritesApart(Connection& db, std::span<const char* const> tables) : _db(db) {
    if (!db.inTransaction()) return;
    for (const char* table : tables) {
        const std::string name(table);
        if (!db.tableExists(name) || !db.tableExists(name + "_config")) continue;
        const long long autoMerge = textIndexSetting(db, name, "automerge", kTextIndexUsualAutoMerge);
        if (autoMerge == 0) continue;
        const long long crisisMerge = textIndexSetting(db, name, "crisismerge", kTextIndexUsualCrisisMerge);
        setTextIndexSetting(db, name, "automerge", 0);
        // A level the index's imports left near the usual crisis level would otherwise be merged
        // whole by the segment this write adds.
        setTextIndexSetting(db, name, "crisismerge", std::max(crisisMerge, kTextIndexCrisisSegments));
        _changed.push_back({name, autoMerge, crisisMerge});
    }
}

TextIndexWritesApart::~TextIndexWritesApart() {
    try {
        finish();
    } catch (const std::exception&) {
        // Only a failed transaction refuses the write; its rollback puts the settings back.
    }
}

void TextIndexWritesApart::finish() {
    const auto changed = std::move(_changed);
    _changed.clear();
    for (const auto& index : changed) {
        // The terms are otherwise written at the commit, under the settings put back below.
        const std::string quoted = quoteIdentifier(index.table);
        _db.execute("INSERT INTO " + quoted + " (" + quoted + ") VALUES ('flush')");
        setTextIndexSetting(_db, index.table, "automerge", index.autoMerge);
        setTextIndexSetting(_db, index.table, "crisismerge", index.crisisMerge);
    }
}

}  // namespace shelvora::sqlite
