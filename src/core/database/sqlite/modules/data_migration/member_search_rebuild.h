#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// The member search rebuild of a transfer run: each member's stored search text and full-text row
// rewritten as a member save writes them (columns, type, plan and field values).
namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::data_migration {

// Rebuilds the search texts of these members of the organization (ids in the members' rowid
// order; an id given twice is rebuilt once, an id that is no member of it is skipped), reading
// only memberColumns (quoted, comma-separated, with id and search_index) of each member. A
// member whose stored text and full-text row hold the rebuilt text already is only read.
//
// Works in batches of at most `batch` members that keep no other work from the store for more
// than about 100 ms: each batch is read (on a connection of its own when there are many batches
// and the store has a file, else under the store's lock), its texts are built without the lock,
// and its changes are written in a transaction of their own (read again inside it when another
// write came between). The full-text index's merges wait meanwhile and run in short steps of
// their own (MemberSearchMergePause). `batchWritten` is called after each batch. A rebuild of
// more than `batch` members begins with an eighth of it and sizes each next batch by how long the
// last one's write held the store (about 80 ms). Batches of 1,000 write in 40-90 ms once the
// pages are warm; against batches of 500 they make half the commits and full-text segments, and
// save about a tenth of the rebuild's work.
//
// `rewrite`, when given, is asked first for each member's text: given its stored text, its own
// columns' pieces (members::kMemberSearchColumns) and its type and plan rows (empty objects for
// none), the text to write; nothing, and the text is built whole as above.
constexpr std::size_t kMemberSearchRebuildBatch = 1000;
using MemberTextRewrite = std::function<std::optional<std::string>(
    const std::optional<std::string>& stored, const std::vector<std::string>& own, const members::Json& type,
    const members::Json& plan)>;
void rebuildMemberSearchTexts(SqliteDatabase& database, const std::string& organization,
                              const std::vector<std::string>& ids, const std::string& memberColumns,
                              std::size_t batch = kMemberSearchRebuildBatch,
                              const std::function<void()>& batchWritten = {}, const MemberTextRewrite& rewrite = {});

// A read-only connection to the store's file, keyed as the store is, for long reads without the
// store's lock; none for a store without a file, or when it cannot be opened (the reads are then
// made under the lock).
std::optional<sqlite::Connection> openStoreReader(SqliteDatabase& database);

}  // namespace shelvora::data_migration
