#include "core/database/sqlite/modules/collection_items/unchanged_read_memo.h"

#include <sqlcipher/sqlite3.h>

namespace shelvora::collection {

UnchangedReadStamp unchangedReadStampOf(sqlite::Connection& db) {
    UnchangedReadStamp stamp;
    stamp.handle = db.handle();
    if (!db.handle()) return stamp;
    stamp.totalChanges = sqlite3_total_changes64(db.handle());
    const auto version = db.queryValue("PRAGMA data_version");
    const auto json = version ? version->toJson() : nullptr;
    stamp.dataVersion = json.is_number_integer() ? json.get<std::int64_t>() : -1;
    return stamp;
}

}  // namespace shelvora::collection
