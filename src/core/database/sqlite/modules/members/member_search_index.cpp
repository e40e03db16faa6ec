#include "core/database/sqlite/modules/members/member_search_index.h"

#include <cctype>

#include "core/utils/text.h"

namespace shelvora::members {

std::string buildMemberSearchIndex(const Json& memberRow, const Json& plan, const Json& memberType,
                                   const Json& fieldValues) {
    std::vector<std::string> pieces;
    for (const char* key : kMemberSearchColumns) pieces.push_back(textAt(memberRow, key).value_or(""));
    appendMemberSearchPieces(pieces, plan, memberType, fieldValues);
    return joinMemberSearchPieces(pieces);
}

void appendMemberSearchPieces(std::vector<std::string>& pieces, const Json& plan, const Json& memberType,
                              const Json& fieldValues) {
    for (const Json* source : {&memberType, &plan}) {
        pieces.push_back(textAt(*source, "name").value_or(""));
        pieces.push_back(textAt(*source, "code").value_or(""));
    }
    for (const auto& entry : fieldValues) {
        pieces.push_back(textAt(entry, "display_value").value_or(""));
        pieces.push_back(display(entry.value("value", Json(nullptr))));
    }
}

std::string joinMemberSearchPieces(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces) {
        if (isBlank(piece)) continue;
        if (!text.empty()) text.push_back(' ');
        text += piece;
    }
    std::string collapsed;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!collapsed.empty() && collapsed.back() != ' ') collapsed.push_back(' ');
        } else {
            collapsed.push_back(c);
        }
    }
    return toLowerUnicode(trim(collapsed));
}

bool syncMemberSearchFts(sqlite::Connection& db, std::string_view content, std::string_view memberId,
                         std::string_view tenantId) {
    if (!db.tableExists("member_search_fts")) return false;
    replaceMemberSearchFtsRow(db, content, memberId, tenantId);
    return true;
}

void replaceMemberSearchFtsRow(sqlite::Connection& db, std::string_view content, std::string_view memberId,
                               std::string_view tenantId) {
    const std::string id(memberId);
    // member_id is not indexed in the full-text table: the key table names the member's row.
    if (const auto key = db.queryOne("SELECT fts_rowid FROM member_search_fts_keys WHERE member_id = ?", {id})) {
        db.execute("DELETE FROM member_search_fts WHERE rowid = ?", {key->at("fts_rowid").get<long long>()});
    }
    db.execute("INSERT INTO member_search_fts (member_id, tenant_id, content) VALUES (?, ?, ?)",
               {id, std::string(tenantId), std::string(content)});
    db.execute("INSERT OR REPLACE INTO member_search_fts_keys (member_id, tenant_id, fts_rowid) VALUES (?, ?, ?)",
               {id, std::string(tenantId), static_cast<long long>(db.lastInsertRowId())});
}

std::vector<std::vector<std::string>> chunks(const std::vector<std::string>& ids, std::size_t size) {
    std::vector<std::vector<std::string>> lists;
    for (std::size_t start = 0; start < ids.size(); start += size) {
        lists.emplace_back(ids.begin() + static_cast<std::ptrdiff_t>(start),
                           ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), start + size)));
    }
    return lists;
}

std::vector<sqlite::Row> queryInChunks(sqlite::Connection& db, std::string_view table, std::string_view column,
                                       const std::vector<std::string>& ids, std::string_view extraWhere,
                                       const sqlite::Params& extraArgs, std::string_view orderBy,
                                       std::string_view selected) {
    std::vector<sqlite::Row> rows;
    for (const auto& list : chunks(ids)) {
        std::string sql = "SELECT " + std::string(selected) + " FROM " + sqlite::quoteIdentifier(table) + " WHERE " +
                          sqlite::quoteIdentifier(column) + " IN (" + placeholders(list.size()) + ")";
        if (!isBlank(extraWhere)) sql += " AND " + std::string(extraWhere);
        if (!orderBy.empty()) sql += " ORDER BY " + std::string(orderBy);
        sqlite::Params params(list.begin(), list.end());
        params.insert(params.end(), extraArgs.begin(), extraArgs.end());
        for (auto& row : db.query(sql, params)) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace shelvora::members
