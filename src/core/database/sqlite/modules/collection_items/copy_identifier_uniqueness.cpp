#include <unordered_map>
#include <unordered_set>

#include "core/database/sqlite/modules/collection_items/copy_identifier_detail.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

// The uniqueness checks of copy identifiers and the release of identifiers that move within one
// save (declared in copy_identifiers.h).
namespace shelvora::collection {

namespace {

using namespace identifier_detail;

}  // namespace

// --- Uniqueness ----------------------------------------------------------------------------------

bool currentCopyIdentifierConflictExists(sqlite::Connection& executor, const std::string& tenantId,
                                         const std::string& libraryId, std::string_view type,
                                         std::string_view value, const std::vector<std::string>& excludedCopyIds) {
    const std::unordered_set<std::string> excluded(excludedCopyIds.begin(), excludedCopyIds.end());
    return CopyIdentifierProbe(executor, tenantId).heldInColumns(libraryId, type, normalizeCopyIdentifier(value),
                                                                 excluded);
}

void validateSingleCopyIdentifierUniqueness(CopyIdentifierProbe& probe, const std::string& libraryId,
                                            const Json& copyRow, const Json* ownCopiesRow) {
    std::unordered_set<std::string> excluded;
    if (ownCopiesRow != nullptr) excluded.insert(memberText(*ownCopiesRow, "id"));
    for (const auto& entry : copyIdentifierValuesFromRow(copyRow)) {
        const std::string value = trim(entry.value);
        const std::string normalized = normalizeCopyIdentifier(value);
        if (normalized.empty()) continue;
        if (probe.held(libraryId, entry.type, normalized, excluded)) {
            throw StateError(copyIdentifierDuplicateMessage(entry.type, value));
        }
    }
}

void validateSingleCopyIdentifierUniqueness(sqlite::Connection& executor, const std::string& tenantId,
                                            const std::string& libraryId, const Json& copyRow,
                                            const Json* ownCopiesRow) {
    CopyIdentifierProbe probe(executor, tenantId);
    validateSingleCopyIdentifierUniqueness(probe, libraryId, copyRow, ownCopiesRow);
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
    CopyIdentifierProbe probe(executor, tenantId);
    std::unordered_set<std::string> seen;
    for (const auto& row : copyRows) {
        for (const auto& entry : copyIdentifierValuesFromRow(row)) {
            const std::string value = trim(entry.value);
            const std::string normalized = normalizeCopyIdentifier(value);
            if (normalized.empty()) continue;
            if (!seen.insert(identityKey(entry.type, normalized)).second ||
                probe.held(libraryId, entry.type, normalized, included)) {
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
    CopyIdentifierProbe probe(executor, tenantId);
    std::unordered_set<std::string> seen;
    for (std::size_t index = 0; index < copyRows.size(); ++index) {
        for (const auto& entry : copyIdentifierValuesFromRow(copyRows[index])) {
            const std::string value = trim(entry.value);
            const std::string normalized = normalizeCopyIdentifier(value);
            if (normalized.empty()) continue;
            if (!seen.insert(identityKey(entry.type, normalized)).second ||
                probe.heldInHistory(libraryId, entry.type, normalized)) {
                throw StateError("Copy row " + std::to_string(index + 1) + ": " +
                                 copyIdentifierDuplicateMessage(entry.type, value));
            }
        }
    }
}

}  // namespace shelvora::collection
