#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"

#include <unordered_set>

#include <unicode/unistr.h>
#include <unicode/locid.h>
#include <unicode/utf8.h>

#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_detail.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

using namespace identifier_detail;


// White space as the identifier rule knows it: ASCII plus the Unicode space characters.
bool isIdentifierWhiteSpace(UChar32 c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
        case 0x205F: case 0x3000: case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// Keys ("type:NORMALISED") of the given values, skipping those without a value.
std::vector<std::string> identityKeysOf(const std::vector<CopyIdentifierValue>& values) {
    std::vector<std::string> keys;
    for (const auto& entry : values) {
        const std::string normalized = normalizeCopyIdentifier(entry.value);
        if (!normalized.empty()) keys.push_back(identityKey(entry.type, normalized));
    }
    return keys;
}

Json identifierValue(std::string_view type, const Json& value) {
    Json result = Json::object();
    result["type"] = std::string(type);
    result["value"] = value;
    return result;
}

}  // namespace


// --- Values and messages -------------------------------------------------------------------------

std::string normalizeCopyIdentifier(std::string_view value) {
    bool ascii = true;
    for (unsigned char c : value) ascii = ascii && c < 0x80;
    if (ascii) {
        std::string result;
        result.reserve(value.size());
        for (char c : value) {
            if (isIdentifierWhiteSpace(static_cast<unsigned char>(c))) continue;
            result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return result;
    }
    std::string kept;
    kept.reserve(value.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
    const auto length = static_cast<int32_t>(value.size());
    int32_t offset = 0;
    while (offset < length) {
        const int32_t start = offset;
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        if (c >= 0 && isIdentifierWhiteSpace(c)) continue;
        kept.append(value.data() + start, static_cast<std::size_t>(offset - start));
    }
    return toUpperUnicode(kept);
}

std::optional<std::string> barcodeQrIdentifierValue(const Json& barcode, const Json& qrCode) {
    if (auto text = nullableText(barcode)) return text;
    return nullableText(qrCode);
}

std::string copyIdentifierLabel(std::string_view type) {
    if (type == "accession") return "Accession number";
    if (type == "barcode_qr") return "Barcode / QR Code";
    if (type == "rfid") return "RFID UID";
    return "Copy identifier";
}

std::string copyIdentifierDuplicateMessage(std::string_view type, std::string_view value) {
    return copyIdentifierLabel(type) + " \"" + std::string(value) + "\" is already used in this library.";
}

std::vector<CopyIdentifierValue> copyIdentifierValuesFromRow(const Json& copyRow) {
    return {
        {"accession", memberText(copyRow, "accessionNumber")},
        {"barcode_qr", barcodeQrIdentifierValue(member(copyRow, "barcode"), member(copyRow, "qrCode")).value_or("")},
        {"rfid", memberText(copyRow, "rfidUid")},
    };
}

std::vector<CopyIdentifierValue> copyIdentifierValuesFromCopiesRow(const Json& copiesRow) {
    return {
        {"accession", memberText(copiesRow, "accession_number")},
        {"barcode_qr",
         barcodeQrIdentifierValue(member(copiesRow, "barcode"), member(copiesRow, "qr_code")).value_or("")},
        {"rfid", memberText(copiesRow, "rfid_uid")},
    };
}

std::vector<std::string> copyIdentityKeys(const Json& copiesRow) {
    return identityKeysOf(copyIdentifierValuesFromCopiesRow(copiesRow));
}

std::vector<std::string> copyRowIdentityKeys(const Json& copyRow) {
    return identityKeysOf(copyIdentifierValuesFromRow(copyRow));
}

// --- Matching incoming rows to stored copies ---------------------------------------------------

void ExistingCopies::add(const Json& copiesRow) {
    const std::string id = memberText(copiesRow, "id");
    if (!id.empty()) byId[id] = copiesRow;
    for (const auto& key : copyIdentityKeys(copiesRow)) byIdentityKey[key] = copiesRow;
}

ExistingCopies ExistingCopies::fromRows(const std::vector<Json>& copiesRows) {
    ExistingCopies existing;
    for (const auto& row : copiesRows) existing.add(row);
    return existing;
}

const Json* matchedExistingCopy(const ExistingCopies& existing, const Json& copyRow) {
    if (const auto copyId = nullableText(copyRow, "copyId")) {
        const auto it = existing.byId.find(*copyId);
        if (it != existing.byId.end()) return &it->second;
    }
    for (const auto& key : copyRowIdentityKeys(copyRow)) {
        const auto it = existing.byIdentityKey.find(key);
        if (it != existing.byIdentityKey.end()) return &it->second;
    }
    return nullptr;
}

Json copyRowFromCopy(const Json& copiesRow) {
    Json row = mapFromJson(member(copiesRow, "copy_metadata_json"));
    row["copyId"] = memberText(copiesRow, "id");
    const Json& uuid = member(copiesRow, "copy_uuid");
    row["copyUuid"] = uuid.is_null() ? Json() : Json(scalarText(uuid));
    static const std::pair<const char*, const char*> kColumns[] = {{"accessionNumber", "accession_number"},
                                                                  {"barcode", "barcode"},
                                                                  {"qrCode", "qr_code"},
                                                                  {"rfidUid", "rfid_uid"},
                                                                  {"shelfLocation", "shelf_location"}};
    for (const auto& [key, column] : kColumns) {
        if (row.contains(key) && !row[key].is_null()) continue;
        const Json& value = member(copiesRow, column);
        row[key] = value.is_null() ? Json() : Json(scalarText(value));
    }
    const std::string status = trim(memberText(copiesRow, "status"));
    if (!status.empty()) {
        row["status"] = status;
    } else if (!row.contains("status")) {
        row["status"] = nullptr;
    }
    return row;
}

// --- History -------------------------------------------------------------------------------------

std::optional<Json> fallbackCurrentIdentifierRow(const Json* previousCopiesRow, std::string_view type) {
    if (previousCopiesRow == nullptr) return std::nullopt;
    for (const auto& entry : copyIdentifierValuesFromCopiesRow(*previousCopiesRow)) {
        if (entry.type != type) continue;
        const std::string value = trim(entry.value);
        if (value.empty()) return std::nullopt;
        Json row = Json::object();
        row["id"] = "";
        row["identifier_type"] = entry.type;
        row["value"] = value;
        row["normalized_value"] = normalizeCopyIdentifier(value);
        return row;
    }
    return std::nullopt;
}

void syncCopyIdentifiers(sqlite::Connection& executor, const Json& copiesRow, const SyncCopyIdentifiersOptions& options) {
    const std::string actor = actorOrLocal(executor, options.actorId);
    const std::string copyId = memberText(copiesRow, "id");
    std::string copyUuid = memberText(copiesRow, "copy_uuid");
    if (copyUuid.empty()) copyUuid = copyId;
    const std::string tenantId = memberText(copiesRow, "tenant_id");
    const std::string libraryId = memberText(copiesRow, "library_id");
    const std::string libraryCatalogId = memberText(copiesRow, "library_catalog_id");
    const bool rewrite = options.existing != nullptr;

    Json eventMetadata;
    if (options.batchType) eventMetadata = Json{{"batch_type", *options.batchType}};
    auto recordEvent = [&](const char* eventType, const std::optional<Json>& fromValue, const Json& toValue) {
        CopyEventOptions eventOptions;
        eventOptions.actorId = options.actorId;
        eventOptions.batchId = options.batchId;
        eventOptions.fromValue = fromValue;
        recordCopyEvent(executor, eventType, copiesRow, eventMetadata, toValue, eventOptions);
    };

    sqlite::Statement currentRows(executor,
                                  "SELECT id, copy_id, identifier_type, value, normalized_value, assigned_at, removed_at "
                                  "FROM copy_identifiers WHERE copy_id = ? AND identifier_type = ? AND is_current = 1 "
                                  "ORDER BY rowid");

    for (const auto& entry : copyIdentifierValuesFromCopiesRow(copiesRow)) {
        const std::string& type = entry.type;
        const std::string now = utcNow();
        const std::string newValue = trim(entry.value);
        const std::string newNormalized = normalizeCopyIdentifier(newValue);
        // A value of white space alone is no identifier.
        const bool hasNewValue = !newNormalized.empty();

        std::vector<Json> rows;
        currentRows.reset();
        currentRows.bind({copyId, type});
        while (currentRows.step()) rows.push_back(currentRows.currentRow());
        currentRows.reset();

        std::optional<Json> held;
        for (const auto& row : rows) {
            if (row["removed_at"].is_null() || scalarText(row["removed_at"]).empty()) {
                held = row;
                break;
            }
        }
        if (!held && !rows.empty()) held = rows.front();
        if (!held && rows.empty()) held = fallbackCurrentIdentifierRow(options.existing, type);

        auto closeAll = [&](const char* reason, const std::string& keptId) {
            for (const auto& row : rows) {
                const std::string rowId = scalarText(row["id"]);
                if (!keptId.empty() && rowId == keptId) continue;
                closeIdentifierRow(executor, rowId, reason, actor, now);
            }
        };

        if (!hasNewValue) {
            closeAll(kIdentifierCleared, {});
            if (held) recordEvent(kIdentifierReplaced, identifierValue(type, (*held)["value"]), identifierValue(type, nullptr));
            continue;
        }

        const std::string heldId = held ? scalarText((*held)["id"]) : std::string();
        if (!heldId.empty() && scalarText((*held)["normalized_value"]) == newNormalized) {
            executor.execute(
                "UPDATE copy_identifiers SET copy_uuid = ?, tenant_id = ?, library_id = ?, library_catalog_id = ?, "
                "updated_at = ? WHERE id = ?",
                {copyUuid, tenantId, libraryId, libraryCatalogId, now, heldId});
            closeAll(kDuplicateCurrentCleanup, heldId);
            continue;
        }

        closeAll(kIdentifierReplaced, {});
        executor.execute(
            "INSERT INTO copy_identifiers (id, copy_id, copy_uuid, tenant_id, library_id, library_catalog_id, batch_id, "
            "identifier_type, value, normalized_value, current_lookup_key, is_current, assigned_at, assigned_by, "
            "removed_at, removed_by, reason, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, NULL, NULL, ?, ?, ?)",
            {newId(), copyId, copyUuid, tenantId, libraryId, libraryCatalogId, nullIfEmpty(options.batchId.value_or("")),
             type, newValue, newNormalized, newNormalized, now, nullIfEmpty(actor),
             rewrite ? kIdentifierReplaced : kCopyCreatedReason, now, now});
        std::optional<Json> fromValue;
        if (held) fromValue = identifierValue(type, (*held)["value"]);
        recordEvent(rewrite ? kIdentifierReplaced : "identifier_assigned", fromValue, identifierValue(type, newValue));
    }
}

void moveCurrentCopyIdentifiersToLibrary(sqlite::Connection& executor, const std::string& copyId,
                                         const std::string& libraryId, const std::string& libraryCatalogId,
                                         const std::string& reason) {
    executor.execute(
        "UPDATE copy_identifiers SET library_id = ?, library_catalog_id = ?, reason = ?, updated_at = ? "
        "WHERE copy_id = ? AND is_current = 1 AND removed_at IS NULL",
        {libraryId, libraryCatalogId, reason, utcNow(), copyId});
}

std::string findOrCreateTransferLibraryCatalog(sqlite::Connection& executor, const std::string& tenantId,
                                               const Json& sourceLibraryCatalogRow,
                                               const std::string& targetLibraryId) {
    const std::string catalogId = memberText(sourceLibraryCatalogRow, "catalog_id");
    const std::string tenantCatalogId = memberText(sourceLibraryCatalogRow, "tenant_catalog_id");
    if (auto found = executor.queryValue(
            "SELECT id FROM library_catalogs WHERE tenant_id = ? AND library_id = ? AND tenant_catalog_id = ? "
            "AND catalog_id = ? AND deleted_at IS NULL LIMIT 1",
            {tenantId, targetLibraryId, tenantCatalogId, catalogId})) {
        return scalarText(found->toJson());
    }
    auto stored = [&](const char* column) -> sqlite::Value {
        const Json& value = member(sourceLibraryCatalogRow, column);
        if (value.is_null()) return nullptr;
        return value.is_string() ? sqlite::Value(value.get<std::string>()) : sqlite::Value(value.dump());
    };
    const std::string now = utcNow();
    // The unique keys of library_catalogs count deleted rows too: a row of the target library for
    // the same record is taken (a deleted one revived) rather than inserted beside it.
    if (auto other = executor.queryOne(
            "SELECT id, deleted_at FROM library_catalogs WHERE rowid IN (" + std::string(kSameRecordInLibrary) +
                ") ORDER BY deleted_at IS NOT NULL, rowid LIMIT 1",
            {tenantId, targetLibraryId, tenantCatalogId, catalogId})) {
        const std::string id = scalarText((*other)["id"]);
        if ((*other)["deleted_at"].is_null()) return id;
        executor.execute(
            "UPDATE library_catalogs SET material_type_key = ?, local_metadata_json = ?, circulation_rules_json = ?, "
            "acquisition_defaults_json = ?, display_rules_json = ?, deleted_at = NULL, updated_at = ? WHERE id = ?",
            {stored("material_type_key"), stored("local_metadata_json"), stored("circulation_rules_json"),
             stored("acquisition_defaults_json"), stored("display_rules_json"), now, id});
        refreshLibraryCatalogDerivedData(executor, id);
        return id;
    }
    const std::string id = newId();
    executor.execute(
        "INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, catalog_id, "
        "material_type_key, local_metadata_json, circulation_rules_json, acquisition_defaults_json, "
        "display_rules_json, created_at, updated_at, deleted_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL)",
        {id, id, tenantId, targetLibraryId, tenantCatalogId, catalogId, stored("material_type_key"),
         stored("local_metadata_json"), stored("circulation_rules_json"), stored("acquisition_defaults_json"),
         stored("display_rules_json"), now, now});
    refreshLibraryCatalogDerivedData(executor, id);
    return id;
}

}  // namespace shelvora::collection
