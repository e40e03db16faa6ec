#include "core/database/sqlite/sqlite_text_index.h"

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

void mergeTextIndexSegments(Connection& db, std::string_view table) {
    if (!db.tableExists(table)) return;
    const std::string name = quoteIdentifier(table);
    db.execute("INSERT INTO " + name + " (" + name + ") VALUES ('optimize')");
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
