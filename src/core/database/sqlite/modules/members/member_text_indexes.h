#pragma once

#include <string_view>

#include "core/database/sqlite/sqlite_connection.h"

// The three full-text indexes behind the member searches (all text, card numbers, one field's
// texts). None keeps a table of each row's token counts (columnsize=0): those feed only a ranking
// by relevance, which no member search asks for, and each cost every member written, edited or
// deleted a page of its own per index.
namespace shelvora::members {

// "<name> USING fts5(...)", for CREATE VIRTUAL TABLE [IF NOT EXISTS].
inline constexpr std::string_view kMemberSearchFtsDefinition =
    "member_search_fts USING fts5(member_id UNINDEXED, tenant_id UNINDEXED, content, columnsize=0, "
    "tokenize='trigram case_sensitive 0')";
inline constexpr std::string_view kMemberCardSearchFtsDefinition =
    "member_card_search_fts USING fts5(card, content='member_card_search', content_rowid='id', columnsize=0, "
    "tokenize='trigram case_sensitive 0')";
inline constexpr std::string_view kMemberFieldSearchFtsDefinition =
    "member_field_search_fts USING fts5(text, content='member_field_search', content_rowid='id', columnsize=0, "
    "tokenize='trigram case_sensitive 0')";

// Rebuilds each of the three indexes that a store of an older build keeps with its token-count
// table in the shape above, as one merged segment; the full-text table of all text keeps its
// rows' numbers, which the member key table names. Does nothing for an index already in that
// shape or missing. The work grows with the members (a one-time upgrade).
void dropMemberSearchTokenCounts(sqlite::Connection& db);

}  // namespace shelvora::members
