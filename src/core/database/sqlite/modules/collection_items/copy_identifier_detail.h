#pragma once

#include <string>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Small readers shared by the two files of copy_identifiers.h; not for other parts of the store.
namespace shelvora::collection::identifier_detail {

using collection::member;
using collection::memberText;

inline std::string identityKey(std::string_view type, const std::string& normalized) {
    std::string key(type);
    key += ':';
    key += normalized;
    return key;
}

inline sqlite::Value nullIfEmpty(const std::string& text) {
    if (text.empty()) return nullptr;
    return text;
}

inline void closeIdentifierRow(sqlite::Connection& executor, const std::string& rowId, const std::string& reason,
                        const std::string& actor, const std::string& now) {
    executor.execute(
        "UPDATE copy_identifiers SET is_current = 0, current_lookup_key = NULL, removed_at = ?, removed_by = ?, "
        "reason = ?, updated_at = ? WHERE id = ?",
        {now, nullIfEmpty(actor), reason, now, rowId});
}

}  // namespace shelvora::collection::identifier_detail
