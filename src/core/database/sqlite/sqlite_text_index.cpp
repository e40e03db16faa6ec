#include "core/database/sqlite/sqlite_text_index.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <variant>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/text_index_merge_steps.h"

namespace shelvora::sqlite {

void mergeTextIndexSegments(Connection& db, std::string_view table) {
    if (!db.tableExists(table)) return;
    const std::string name = quoteIdentifier(table);
    db.execute("INSERT INTO " + name + " (" + name + ") VALUES ('optimize')");
}

bool rebuildIsWholeFill(Connection& db, std::string_view contentTable, long long rebuilding) {
    if (rebuilding <= 0) return false;
    const auto kept = db.queryValue("SELECT COUNT(*) FROM (SELECT 1 FROM " + quoteIdentifier(contentTable) + " LIMIT ?)",
                                    {rebuilding + 1});
    const auto* count = kept ? std::get_if<std::int64_t>(&kept->storage()) : nullptr;
    return count != nullptr && *count <= rebuilding;
}

std::string rebuildKeyCondition(std::string_view key, std::string_view keys, bool wholeFill) {
    return std::string(wholeFill ? "+" : "") + std::string(key) + " IN (" + std::string(keys) + ")";
}

TextIndexBulkFill::TextIndexBulkFill(Connection& db, std::string_view table, long long hashSize)
    : _db(db), _table(table) {
    if (!db.tableExists(table) || !db.tableExists(_table + "_config")) return;
    const Usual usual{textIndexSetting(db, _table, "hashsize", kTextIndexUsualHashSize),
                      textIndexSetting(db, _table, "automerge", kTextIndexUsualAutoMerge)};
    setTextIndexSetting(db, _table, "hashsize", std::max(usual.hashSize, hashSize));
    setTextIndexSetting(db, _table, "automerge", 0);
    _usual = usual;
}

TextIndexBulkFill::~TextIndexBulkFill() {
    try {
        restore();
    } catch (const std::exception&) {
        // Only a failed transaction refuses the write; its rollback puts the settings back.
    }
}

void TextIndexBulkFill::restore() {
    if (!_usual) return;
    const Usual usual = *_usual;
    _usual.reset();
    setTextIndexSetting(_db, _table, "hashsize", usual.hashSize);
    setTextIndexSetting(_db, _table, "automerge", usual.autoMerge);
}

bool mergeTextIndexSegmentsStep(Connection& db, std::string_view table, int pages) {
    if (!db.tableExists(table)) return false;
    const std::string name = quoteIdentifier(table);
    const auto changesNow = [&] { return db.queryValue("SELECT total_changes()")->toJson().get<long long>(); };
    const long long before = changesNow();
    // A negative budget merges across all levels, as 'optimize' does, a piece at a time; the
    // engine reports fewer than two changes once there was nothing left to merge.
    db.execute("INSERT INTO " + name + " (" + name + ", rank) VALUES ('merge', ?)", {static_cast<std::int64_t>(-pages)});
    return changesNow() - before >= 2;
}

}  // namespace shelvora::sqlite
