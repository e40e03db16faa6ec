#include "core/database/sqlite/sqlite_text_index.h"

#include <string>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::sqlite {

void mergeTextIndexSegments(Connection& db, std::string_view table) {
    if (!db.tableExists(table)) return;
    const std::string name = quoteIdentifier(table);
    db.execute("INSERT INTO " + name + " (" + name + ") VALUES ('optimize')");
}

}  // namespace shelvora::sqlite
