#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/database/sqlite/modules/members/member_values.h"

// The member's search text (members.search_index, mirrored into member_search_fts) and the
// chunked id lookups of the member store.
namespace shelvora::members {

// Lower-case text, single blanks: the row's full_name, email, phone, phone_identity and status,
// the type's name and code, the plan's name and code, then each submitted field value's
// display_value and display form.
std::string buildMemberSearchIndex(const Json& memberRow, const Json& plan, const Json& memberType,
                                   const Json& fieldValues);

// The same in parts, for callers that read the member's columns without a row object: the
// member's own columns, in this order, as text ("" for none); then the type's, plan's and field
// values' pieces appended; then the pieces joined into the text.
inline constexpr const char* kMemberSearchColumns[] = {"full_name", "email", "phone", "phone_identity", "status"};
void appendMemberSearchPieces(std::vector<std::string>& pieces, const Json& plan, const Json& memberType,
                              const Json& fieldValues);
std::string joinMemberSearchPieces(const std::vector<std::string>& pieces);

// Replaces the member's full-text row (found through member_search_fts_keys, never by a scan)
// when member_search_fts exists; answers whether it did.
bool syncMemberSearchFts(sqlite::Connection& db, std::string_view content, std::string_view memberId,
                         std::string_view tenantId);
// The same for a caller that knows member_search_fts exists, such as one writing many members in
// a transaction that changes the schema, where each existence check reads the stored schema anew.
void replaceMemberSearchFtsRow(sqlite::Connection& db, std::string_view content, std::string_view memberId,
                               std::string_view tenantId);

// The ids in consecutive lists of at most size.
std::vector<std::vector<std::string>> chunks(const std::vector<std::string>& ids, std::size_t size = 500);

// Rows of the table whose column is one of the ids, looked up in IN lists of at most 500 ids;
// extraWhere (ignored when blank) and orderBy apply within each list; `selected` names the columns
// read (all by default). Table, column, condition, order and selection are the member store's own
// text, never input.
std::vector<sqlite::Row> queryInChunks(sqlite::Connection& db, std::string_view table, std::string_view column,
                                       const std::vector<std::string>& ids, std::string_view extraWhere = {},
                                       const sqlite::Params& extraArgs = {}, std::string_view orderBy = {},
                                       std::string_view selected = "*");

}  // namespace shelvora::members
