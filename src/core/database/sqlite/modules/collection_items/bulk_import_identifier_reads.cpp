#include "core/database/sqlite/modules/collection_items/bulk_import_identifier_reads.h"

#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"

namespace shelvora::collection {

namespace {

// Reads the holders of one library's values of one type.
void readHolders(sqlite::Connection& db, const std::string& tenantId, const std::string& libraryId,
                 const std::string& type, const std::vector<std::string>& values, bool withColumns,
                 const std::function<void(const std::string& normalized, const std::string& copyId)>& found) {
    forEachValueGroup(values, kBulkReadGroup, [&](const std::string& marks, const sqlite::Params& group) {
        sqlite::Params params{tenantId, libraryId, type};
        params.insert(params.end(), group.begin(), group.end());
        for (const auto& row : db.query("SELECT copy_id, normalized_value FROM copy_identifiers WHERE tenant_id = ? "
                                        "AND library_id = ? AND identifier_type = ? AND is_current = 1 AND "
                                        "removed_at IS NULL AND normalized_value IN (" + marks + ")",
                                        params)) {
            const std::string value = scalarText(member(row, "normalized_value"));
            const std::string copyId = scalarText(member(row, "copy_id"));
            if (!value.empty() && !copyId.empty()) found(value, copyId);
        }
        if (!withColumns) return;
        for (const auto column : copyIdentifierColumns(type)) {
            const std::string key = copyIdentifierColumnKey(column);
            sqlite::Params columnParams{tenantId, libraryId};
            columnParams.insert(columnParams.end(), group.begin(), group.end());
            for (const auto& row : db.query("SELECT id, " + key + " AS value FROM copies WHERE tenant_id = ? AND "
                                            "library_id = ? AND deleted_at IS NULL AND " + key + " IN (" + marks + ")",
                                            columnParams)) {
                const std::string value = scalarText(member(row, "value"));
                const std::string copyId = scalarText(member(row, "id"));
                if (!value.empty() && !copyId.empty()) found(value, copyId);
            }
        }
    });
}

}  // namespace

std::vector<std::string> libraryIdentifierKeys(const std::string& libraryId, const Json& copyRow) {
    std::vector<std::string> keys;
    for (const auto& key : copyRowIdentityKeys(copyRow)) keys.push_back(libraryId + "|" + key);
    return keys;
}

IdentifierHolders fastImportExistingIdentifierCopies(sqlite::Connection& db, const std::string& tenantId,
                                                     const std::vector<const FastImportRow*>& rows,
                                                     bool withColumns) {
    // library id -> type -> distinct values, in first-seen order.
    std::map<std::string, std::map<std::string, std::vector<std::string>>> wanted;
    std::set<std::string> seen;
    for (const FastImportRow* row : rows) {
        for (const auto& libraryId : row->libraryIds) {
            const auto found = row->copyRowsByLibrary.find(libraryId);
            if (found == row->copyRowsByLibrary.end()) continue;
            for (const auto& copy : found->second) {
                for (const auto& key : copyRowIdentityKeys(copy)) {
                    const auto colon = key.find(':');
                    const std::string type = key.substr(0, colon);
                    const std::string value = key.substr(colon + 1);
                    if (value.empty() || !seen.insert(libraryId + "|" + key).second) continue;
                    wanted[libraryId][type].push_back(value);
                }
            }
        }
    }
    IdentifierHolders holders;
    for (const auto& [libraryId, types] : wanted) {
        for (const auto& [type, values] : types) {
            readHolders(db, tenantId, libraryId, type, values, withColumns,
                        [&](const std::string& value, const std::string& copyId) {
                            holders[libraryId + "|" + type + ":" + value].insert(copyId);
                        });
        }
    }
    return holders;
}

std::unordered_set<std::string> takenCopyIdentifierValues(sqlite::Connection& db, const std::string& tenantId,
                                                          const std::string& libraryId, const std::string& type,
                                                          const std::vector<std::string>& normalizedValues) {
    std::unordered_set<std::string> taken;
    readHolders(db, tenantId, libraryId, type, normalizedValues, true,
                [&](const std::string& value, const std::string&) { taken.insert(value); });
    return taken;
}

}  // namespace shelvora::collection
