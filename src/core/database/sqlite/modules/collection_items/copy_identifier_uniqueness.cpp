#include <unordered_map>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/copy_identifier_detail.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

// The uniqueness checks of copy identifiers and the release of identifiers that move within one
// save (declared in copy_identifiers.h).
namespace shelvora::collection {

namespace {

using namespace identifier_detail;

const char* columnConditionFor(std::string_view type) {
    if (type == "accession") return "UPPER(REPLACE(TRIM(COALESCE(accession_number, '')), ' ', '')) = ?1";
    if (type == "barcode_qr") {
        return "(UPPER(REPLACE(TRIM(COALESCE(barcode, '')), ' ', '')) = ?1 OR "
               "UPPER(REPLACE(TRIM(COALESCE(qr_code, '')), ' ', '')) = ?1)";
    }
    if (type == "rfid") return "UPPER(REPLACE(TRIM(COALESCE(rfid_uid, '')), ' ', '')) = ?1";
    return nullptr;
}

// The identifier columns of every live copy of a library, read once for a check of many rows.
class LibraryColumnIdentifiers {
public:
    LibraryColumnIdentifiers(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId) {
        sqlite::Statement statement(executor,
                                    "SELECT id, accession_number, barcode, qr_code, rfid_uid FROM copies "
                                    "WHERE tenant_id = ? AND library_id = ? AND deleted_at IS NULL");
        statement.bind({tenantId, libraryId});
        while (statement.step()) {
            const std::string id = statement.isNull(0) ? std::string() : statement.columnText(0);
            add("accession", statement, 1, id);
            add("barcode_qr", statement, 2, id);
            add("barcode_qr", statement, 3, id);
            add("rfid", statement, 4, id);
        }
    }

    // Whether a live copy outside the excluded set holds the value in the type's columns.
    bool heldOutside(std::string_view type, const std::string& normalized,
                     const std::unordered_set<std::string>& excluded) const {
        const auto it = _holders.find(identityKey(type, normalized));
        if (it == _holders.end()) return false;
        for (const auto& id : it->second) {
            if (!excluded.contains(id)) return true;
        }
        return false;
    }

private:
    void add(std::string_view type, const sqlite::Statement& statement, int column, const std::string& id) {
        if (statement.isNull(column)) return;
        const std::string key = columnComparisonKey(statement.columnText(column));
        if (key.empty()) return;
        _holders[identityKey(type, key)].push_back(id);
    }

    std::unordered_map<std::string, std::vector<std::string>> _holders;
};

// Copy ids that hold the normalised value as a current identifier of the library.
class CurrentIdentifierHolders {
public:
    CurrentIdentifierHolders(sqlite::Connection& executor, const std::string& tenantId, const std::string& libraryId)
        : _statement(executor,
                     "SELECT copy_id FROM copy_identifiers WHERE tenant_id = ? AND library_id = ? "
                     "AND identifier_type = ? AND normalized_value = ? AND is_current = 1 AND removed_at IS NULL"),
          _tenantId(tenantId),
          _libraryId(libraryId) {}

    // Whether a copy outside the excluded set holds it (any holder when nothing is excluded).
    bool heldOutside(std::string_view type, const std::string& normalized,
                     const std::unordered_set<std::string>& excluded) {
        _statement.reset();
        _statement.bind({_tenantId, _libraryId, type, normalized});
        bool found = false;
        while (!found && _statement.step()) {
            const std::string copyId = _statement.isNull(0) ? std::string() : _statement.columnText(0);
            found = !excluded.contains(copyId);
        }
        _statement.reset();
        return found;
    }

private:
    sqlite::Statement _statement;
    std::string _tenantId;
    std::string _libraryId;
};

}  // namespace

// --- Uniqueness ----------------------------------------------------------------------------------

bool currentCopyIdentifierConflictExists(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::string& libraryId, std::string_view type,
                                         std::string_view value, const std::vector<std::string>& excludedCopyIds) {
    const char* condition = columnConditionFor(type);
    if (condition == nullptr) return false;
    const std::string normalized = normalizeCopyIdentifier(value);
    const std::unordered_set<std::string> excluded(excludedCopyIds.begin(), excludedCopyIds.end());
    sqlite::Statement statement(executor, std::string("SELECT id FROM copies WHERE ") + condition +
                                              " AND tenant_id = ?2 AND library_id = ?3 AND deleted_at IS NULL");
    statement.bind({normalized, tenantId, libraryId});
    while (statement.step()) {
        const std::string id = statement.isNull(0) ? std::string() : statement.columnText(0);
        if (!excluded.contains(id)) return true;
    }
    return false;
}

std::unordered_set<std::string> heldCopyIdentifierValues(sqlite::Connection& executor, const std::string& tenantId,
                                                         const std::string& libraryId, std::string_view type) {
    std::unordered_set<std::string> held;
    std::string columns;
    if (type == "accession") columns = "accession_number";
    if (type == "barcode_qr") columns = "barcode, qr_code";
    if (type == "rfid") columns = "rfid_uid";
    if (columns.empty()) return held;
    sqlite::Statement copies(executor, "SELECT " + columns +
                                           " FROM copies WHERE tenant_id = ? AND library_id = ? AND deleted_at IS NULL");
    copies.bind({tenantId, libraryId});
    while (copies.step()) {
        for (int column = 0; column < copies.columnCount(); ++column) {
            if (copies.isNull(column)) continue;
            std::string key = columnComparisonKey(copies.columnText(column));
            if (!key.empty()) held.insert(std::move(key));
        }
    }
    sqlite::Statement current(executor,
                              "SELECT normalized_value FROM copy_identifiers WHERE tenant_id = ? AND library_id = ? "
                              "AND identifier_type = ? AND is_current = 1 AND removed_at IS NULL");
    current.bind({tenantId, libraryId, type});
    while (current.step()) {
        if (!current.isNull(0)) held.insert(current.columnText(0));
    }
    return held;
}

void validateSingleCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                            const std::string& libraryId, const Json& copyRow,
                                            const Json* ownCopiesRow) {
    std::unordered_set<std::string> excluded;
    std::vector<std::string> excludedList;
    if (ownCopiesRow != nullptr) {
        const std::string ownId = memberText(*ownCopiesRow, "id");
        excluded.insert(ownId);
        excludedList.push_back(ownId);
    }
    CurrentIdentifierHolders holders(executor, tenantId, libraryId);
    for (const auto& entry : copyIdentifierValuesFromRow(copyRow)) {
        const std::string value = trim(entry.value);
        const std::string normalized = normalizeCopyIdentifier(value);
        if (normalized.empty()) continue;
        if (holders.heldOutside(entry.type, normalized, excluded) ||
            currentCopyIdentifierConflictExists(executor, tenantId, libraryId, entry.type, value, excludedList)) {
            throw StateError(copyIdentifierDuplicateMessage(entry.type, value));
        }
    }
}

void validateCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                      const std::string& libraryId, const Json& copyRows,
                                      const ExistingCopies& existing) {
    if (!copyRows.is_array() || copyRows.empty()) return;
    std::unordered_set<std::string> included;
    for (const auto& row : copyRows) {
        if (const Json* match = matchedExistingCopy(existing, row)) {
            const std::string id = memberText(*match, "id");
            if (!id.empty()) included.insert(id);
        }
    }
    CurrentIdentifierHolders holders(executor, tenantId, libraryId);
    std::optional<LibraryColumnIdentifiers> columns;
    std::unordered_set<std::string> seen;
    for (const auto& row : copyRows) {
        for (const auto& entry : copyIdentifierValuesFromRow(row)) {
            const std::string value = trim(entry.value);
            const std::string normalized = normalizeCopyIdentifier(value);
            if (normalized.empty()) continue;
            if (!seen.insert(identityKey(entry.type, normalized)).second ||
                holders.heldOutside(entry.type, normalized, included)) {
                throw StateError(copyIdentifierDuplicateMessage(entry.type, value));
            }
            // One read of the library's copies serves every row of the save.
            if (!columns) columns.emplace(executor, tenantId, libraryId);
            if (columns->heldOutside(entry.type, normalized, included)) {
                throw StateError(copyIdentifierDuplicateMessage(entry.type, value));
            }
        }
    }
}

void releaseConflictingIncludedCopyIdentifiers(sqlite::Connection& executor, const Json& copyRows,
                                               const ExistingCopies& existing) {
    if (!copyRows.is_array()) return;
    std::unordered_map<std::string, std::string> owners;
    std::vector<std::string> included;
    std::unordered_set<std::string> includedSet;
    for (std::size_t index = 0; index < copyRows.size(); ++index) {
        const Json& row = copyRows[index];
        std::string owner;
        if (const Json* match = matchedExistingCopy(existing, row)) owner = memberText(*match, "id");
        if (!owner.empty()) {
            if (includedSet.insert(owner).second) included.push_back(owner);
        } else {
            owner = "new:" + std::to_string(index);
        }
        for (const auto& key : copyRowIdentityKeys(row)) owners[key] = owner;
    }
    if (included.empty() || owners.empty()) return;

    const std::string actor = localActor(executor);
    constexpr std::size_t kChunk = 400;
    std::vector<std::string> toClose;
    for (std::size_t start = 0; start < included.size(); start += kChunk) {
        const std::size_t end = std::min(included.size(), start + kChunk);
        std::string placeholders;
        sqlite::Params params;
        for (std::size_t i = start; i < end; ++i) {
            placeholders += placeholders.empty() ? "?" : ", ?";
            params.emplace_back(included[i]);
        }
        for (const auto& row : executor.query(
                 "SELECT id, copy_id, identifier_type, normalized_value FROM copy_identifiers WHERE copy_id IN (" +
                     placeholders + ") AND is_current = 1 AND removed_at IS NULL ORDER BY rowid",
                 params)) {
            const auto it = owners.find(identityKey(scalarText(row["identifier_type"]), scalarText(row["normalized_value"])));
            if (it != owners.end() && it->second != scalarText(row["copy_id"])) toClose.push_back(scalarText(row["id"]));
        }
    }
    for (const auto& rowId : toClose) {
        closeIdentifierRow(executor, rowId, kIdentifierTransferredWithinUpdate, actor, utcNow());
    }
}

void validateBatchPreviewCopyIdentifierUniqueness(const Json& entries) {
    if (!entries.is_array()) return;
    std::unordered_map<std::string, std::string> holders;  // library|type|value -> copy id
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const Json& entry = entries[index];
        const std::string libraryId = memberText(entry, "library_id");
        const Json& row = member(entry, "row");
        if (libraryId.empty() || !row.is_object() || row.empty()) continue;
        std::string copyId = trim(memberText(entry, "copy_id"));
        if (copyId.empty()) copyId = std::to_string(index);
        for (const auto& value : copyIdentifierValuesFromRow(row)) {
            const std::string normalized = normalizeCopyIdentifier(value.value);
            if (normalized.empty()) continue;
            const std::string key = libraryId + "\x1f" + identityKey(value.type, normalized);
            const auto [it, inserted] = holders.emplace(key, copyId);
            if (!inserted && it->second != copyId) {
                throw StateError(copyIdentifierDuplicateMessage(value.type, trim(value.value)));
            }
        }
    }
}

void validateImportCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                            const std::string& libraryId, const Json& copyRows) {
    if (!copyRows.is_array()) return;
    CurrentIdentifierHolders holders(executor, tenantId, libraryId);
    const std::unordered_set<std::string> noneExcluded;
    std::unordered_set<std::string> seen;
    for (std::size_t index = 0; index < copyRows.size(); ++index) {
        for (const auto& entry : copyIdentifierValuesFromRow(copyRows[index])) {
            const std::string value = trim(entry.value);
            const std::string normalized = normalizeCopyIdentifier(value);
            if (normalized.empty()) continue;
            if (!seen.insert(identityKey(entry.type, normalized)).second ||
                holders.heldOutside(entry.type, normalized, noneExcluded)) {
                throw StateError("Copy row " + std::to_string(index + 1) + ": " +
                                 copyIdentifierDuplicateMessage(entry.type, value));
            }
        }
    }
}

}  // namespace shelvora::collection
