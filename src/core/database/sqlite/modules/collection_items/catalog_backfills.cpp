#include "core/database/sqlite/modules/collection_items/catalog_backfills.h"

#include <functional>
#include <unordered_set>
#include <vector>

#include "core/database/sqlite/modules/collection_items/catalog_record_layers.h"
#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/modules/collection_items/contribution_suggestions.h"
#include "core/database/sqlite/modules/collection_items/copy_circulation_guards.h"
#include "core/database/sqlite/modules/collection_items/copy_events.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/copy_rows.h"
#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/copy_state.h"
#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// Rows that stored data keeps from being normalised (a page count out of range, a group that is
// not a map, an ISBN another record holds) are left as they are, so that the pass can finish
// instead of failing the schema step on every start; support sees how many.
void backfillReportSkipped(const char* step, int skipped) {
    if (skipped <= 0) return;
    SupportLogger::log(std::string("CollectionItems backfill ") + step + " left " + std::to_string(skipped) +
                       " rows unchanged that could not be normalised.");
}

std::string backfillTextOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return value.is_null() ? std::string() : value.dump();
}

// Walks a selection in ascending id order, a page at a time, starting after the last id seen.
// The query binds the cursor as ?1 and the page size as ?2 and selects "id" first.
void backfillForEachPage(sqlite::Connection& executor, const std::string& sql, int pageSize,
                 const std::function<void(const Json& row)>& visit) {
    std::string cursor;
    while (true) {
        const auto page = executor.query(sql, {cursor, pageSize});
        if (page.empty()) return;
        for (const auto& row : page) {
            cursor = backfillTextOf(row["id"]);
            visit(row);
        }
    }
}

// A shared record's stored data fields: older rows kept the whole payload around "dataFields".
Json backfillCatalogDataFields(const Json& metadataText) {
    const Json metadata = mapFromJson(metadataText);
    if (metadata.contains("dataFields") && metadata["dataFields"].is_object()) return metadata["dataFields"];
    return metadata;
}

Json backfillGroupOf(const Json& dataFields, const char* key) {
    if (!dataFields.contains(key) || dataFields[key].is_null()) return Json::object();
    if (!dataFields[key].is_object()) throw FormatError(std::string("The ") + key + " group must be a map.");
    return dataFields[key];
}

bool backfillIsBlankText(const Json& value) { return trim(backfillTextOf(value)).empty(); }

constexpr const char* kBackfillLiveCopyWithIdentifierColumns =
    "(TRIM(COALESCE(cp.accession_number, '')) <> '' OR TRIM(COALESCE(cp.barcode, '')) <> '' "
    "OR TRIM(COALESCE(cp.qr_code, '')) <> '' OR TRIM(COALESCE(cp.rfid_uid, '')) <> '')";
constexpr const char* kBackfillNoCreatedEvent =
    "NOT EXISTS (SELECT 1 FROM copy_events e WHERE e.copy_id = cp.id AND e.event_type = 'created')";
constexpr const char* kBackfillNoCurrentIdentifier =
    "NOT EXISTS (SELECT 1 FROM copy_identifiers ci WHERE ci.copy_id = cp.id AND ci.is_current = 1)";

std::string backfillCopiesNeedingArchitecture() {
    return std::string("cp.deleted_at IS NULL AND (") + kBackfillNoCreatedEvent + " OR (" + kBackfillLiveCopyWithIdentifierColumns +
           " AND " + kBackfillNoCurrentIdentifier + "))";
}

}  // namespace

bool collectionAdrBackfillNeeded(sqlite::Connection& executor) {
    const std::string probes[] = {
        "SELECT 1 FROM library_catalogs lc WHERE lc.deleted_at IS NULL AND (lc.tenant_catalog_id IS NULL "
        "OR TRIM(lc.tenant_catalog_id) = '' OR NOT EXISTS (SELECT 1 FROM tenant_catalogs tc "
        "WHERE tc.id = lc.tenant_catalog_id)) LIMIT 1",
        "SELECT 1 FROM copies cp WHERE " + backfillCopiesNeedingArchitecture() + " LIMIT 1",
        "SELECT 1 FROM library_catalogs lc WHERE lc.deleted_at IS NULL AND (NOT EXISTS (SELECT 1 FROM "
        "library_catalog_copy_summary s WHERE s.library_catalog_id = lc.id) OR NOT EXISTS (SELECT 1 FROM "
        "copy_search_index x WHERE x.library_catalog_id = lc.id)) LIMIT 1",
    };
    for (const auto& probe : probes) {
        if (executor.queryOne(probe)) return true;
    }
    return false;
}

void markCollectionAdrBackfillComplete(sqlite::Connection& executor) {
    executor.execute("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)",
                     {kCollectionAdrBackfillMarker, utcNow()});
}

void runCollectionAdrBackfillsIfNeeded(sqlite::Connection& executor) {
    executor.execute("CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT)");
    const auto marker =
        executor.queryValue("SELECT value FROM app_settings WHERE key = ? LIMIT 1", {kCollectionAdrBackfillMarker});
    if (marker && nullableText(marker->toJson())) return;

    if (collectionAdrBackfillNeeded(executor)) {
        backfillCatalogContributionSuggestions(executor);
        backfillTenantCatalogLinks(executor);
        backfillTenantCatalogMetadataBoundaries(executor);
        backfillCatalogMetadataBoundaries(executor);
        backfillCatalogIsbnColumns(executor);
        backfillCatalogRelationRows(executor);
        backfillCopyIdentifierColumnsFromMetadata(executor);
        backfillCopyMetadataBoundaries(executor);
        backfillCopyArchitectureRows(executor);
    }
    markCollectionAdrBackfillComplete(executor);
}

void backfillTenantCatalogLinks(sqlite::Connection& executor) {
    backfillForEachPage(executor,
                "SELECT id, tenant_id, catalog_id, material_type_key, tenant_catalog_id FROM library_catalogs "
                "WHERE id > ?1 AND (tenant_catalog_id IS NULL OR tenant_catalog_id = '') AND tenant_id IS NOT NULL "
                "AND catalog_id IS NOT NULL ORDER BY id LIMIT ?2",
                200, [&](const Json& row) { ensureTenantCatalogForLibraryCatalog(executor, row); });
}

void backfillTenantCatalogMetadataBoundaries(sqlite::Connection& executor) {
    int skipped = 0;
    const std::string now = utcNow();
    backfillForEachPage(
        executor,
        "SELECT id, local_metadata_json, local_overrides_json FROM tenant_catalogs WHERE id > ?1 AND "
        "((local_metadata_json IS NOT NULL AND local_metadata_json <> '') OR "
        "(local_overrides_json IS NOT NULL AND local_overrides_json <> '')) ORDER BY id LIMIT ?2",
        100, [&](const Json& row) {
            try {
                std::optional<std::string> metadataText;
                const Json metadata = mapFromJson(row["local_metadata_json"]);
                if (!metadata.empty()) {
                    const std::string rebuilt =
                        tenantCatalogMetadata(metadata.value("dataFields", Json()),
                                              metadata.value("materialTypeName", Json()))
                            .dump();
                    if (rebuilt != backfillTextOf(row["local_metadata_json"])) metadataText = rebuilt;
                }
                std::optional<std::string> overridesText;
                Json overrides = mapFromJson(row["local_overrides_json"]);
                if (!overrides.empty()) {
                    const Json stored = overrides.value("dataFields", Json());
                    overrides["dataFields"] =
                        stored.is_object() ? sanitizeTenantCatalogDataFields(stored) : Json::object();
                    const std::string rebuilt = overrides.dump();
                    if (rebuilt != backfillTextOf(row["local_overrides_json"])) overridesText = rebuilt;
                }
                if (!metadataText && !overridesText) return;
                executor.execute(
                    "UPDATE tenant_catalogs SET local_metadata_json = COALESCE(?, local_metadata_json), "
                    "local_overrides_json = COALESCE(?, local_overrides_json), updated_at = ? WHERE id = ?",
                    {metadataText, overridesText, now, backfillTextOf(row["id"])});
            } catch (const FormatError&) {
                ++skipped;
            }
        });
    backfillReportSkipped("tenant catalog metadata", skipped);
}

void backfillCatalogMetadataBoundaries(sqlite::Connection& executor) {
    int skipped = 0;
    const std::string now = utcNow();
    backfillForEachPage(executor,
                "SELECT id, metadata_json FROM catalogs WHERE id > ?1 AND metadata_json IS NOT NULL "
                "AND metadata_json <> '' ORDER BY id LIMIT ?2",
                100, [&](const Json& row) {
                    const std::string stored = backfillTextOf(row["metadata_json"]);
                    if (trim(stored).empty()) return;
                    try {
                        const std::string sanitized =
                            sanitizeCommonCatalogDataFields(backfillCatalogDataFields(row["metadata_json"])).dump();
                        if (sanitized == stored) return;
                        executor.execute("UPDATE catalogs SET metadata_json = ?, updated_at = ? WHERE id = ?",
                                         {sanitized, now, backfillTextOf(row["id"])});
                    } catch (const FormatError&) {
                        ++skipped;
                    }
                });
    backfillReportSkipped("catalog metadata", skipped);
}

void backfillCatalogIsbnColumns(sqlite::Connection& executor) {
    int skipped = 0;
    backfillForEachPage(
        executor,
        "SELECT id, metadata_json FROM catalogs WHERE id > ?1 AND (isbn_10 IS NULL OR isbn_10 = '') "
        "AND (isbn_13 IS NULL OR isbn_13 = '') AND metadata_json IS NOT NULL AND metadata_json <> '' "
        "ORDER BY id LIMIT ?2",
        50, [&](const Json& row) {
            const Json dataFields = backfillCatalogDataFields(row["metadata_json"]);
            const Json basic = dataFields.contains("basic") && dataFields["basic"].is_object() ? dataFields["basic"]
                                                                                               : Json::object();
            const auto [isbn10, isbn13] = catalogIsbns(basic);
            if (!isbn10 && !isbn13) return;
            try {
                executor.execute(
                    "UPDATE catalogs SET isbn_10 = COALESCE(?, isbn_10), isbn_13 = COALESCE(?, isbn_13), "
                    "updated_at = ? WHERE id = ?",
                    {isbn10, isbn13, utcNow(), backfillTextOf(row["id"])});
            } catch (const sqlite::SqliteError& error) {
                if (!error.isUniqueViolation()) throw;
                ++skipped;  // another record holds this ISBN
            }
        });
    backfillReportSkipped("catalog ISBN columns", skipped);
}

void backfillCatalogRelationRows(sqlite::Connection& executor) {
    int skipped = 0;
    backfillForEachPage(executor,
                "SELECT c.id, c.metadata_json FROM catalogs c WHERE c.id > ?1 AND c.metadata_json IS NOT NULL "
                "AND c.metadata_json <> '' AND (NOT EXISTS (SELECT 1 FROM catalog_publications p "
                "WHERE p.catalog_id = c.id) OR NOT EXISTS (SELECT 1 FROM catalog_contributors a "
                "WHERE a.catalog_id = c.id) OR NOT EXISTS (SELECT 1 FROM catalog_classifications k "
                "WHERE k.catalog_id = c.id)) ORDER BY c.id LIMIT ?2",
                50, [&](const Json& row) {
                    const Json dataFields = backfillCatalogDataFields(row["metadata_json"]);
                    try {
                        const Json basic = backfillGroupOf(dataFields, "basic");
                        const Json publication = backfillGroupOf(dataFields, "publication");
                        const Json classification = backfillGroupOf(dataFields, "classification");
                        upsertLocalCatalogRelatedRows(executor, backfillTextOf(row["id"]), basic, publication,
                                                      classification);
                    } catch (const FormatError&) {
                        ++skipped;
                    }
                });
    backfillReportSkipped("catalog related rows", skipped);
}

void backfillCopyIdentifierColumnsFromMetadata(sqlite::Connection& executor) {
    // Column and metadata key pairs; column names come only from this list.
    static constexpr std::pair<const char*, const char*> kPairs[] = {
        {"accession_number", "accessionNumber"}, {"barcode", "barcode"}, {"qr_code", "qrCode"}, {"rfid_uid", "rfidUid"}};
    const std::string now = utcNow();
    backfillForEachPage(executor,
                "SELECT id, accession_number, barcode, qr_code, rfid_uid, copy_metadata_json FROM copies "
                "WHERE id > ?1 AND deleted_at IS NULL AND copy_metadata_json IS NOT NULL AND copy_metadata_json <> '' "
                "AND (accession_number IS NULL OR accession_number = '' OR barcode IS NULL OR barcode = '' "
                "OR qr_code IS NULL OR qr_code = '' OR rfid_uid IS NULL OR rfid_uid = '') ORDER BY id LIMIT ?2",
                100, [&](const Json& row) {
                    const Json metadata = mapFromJson(row["copy_metadata_json"]);
                    if (metadata.empty()) return;
                    std::string assignments;
                    sqlite::Params params;
                    for (const auto& [column, key] : kPairs) {
                        if (!backfillIsBlankText(row[column])) continue;
                        const auto value = nullableText(metadata, key);
                        if (!value) continue;
                        assignments += std::string(column) + " = ?, ";
                        params.emplace_back(*value);
                    }
                    if (params.empty()) return;
                    params.emplace_back(now);
                    params.emplace_back(backfillTextOf(row["id"]));
                    executor.execute("UPDATE copies SET " + assignments + "updated_at = ? WHERE id = ?", params);
                });
}

void backfillCopyMetadataBoundaries(sqlite::Connection& executor) {
    int skipped = 0;
    const std::string now = utcNow();
    backfillForEachPage(executor,
                "SELECT id, copy_metadata_json FROM copies WHERE id > ?1 AND copy_metadata_json IS NOT NULL "
                "AND copy_metadata_json <> '' ORDER BY id LIMIT ?2",
                100, [&](const Json& row) {
                    const Json metadata = mapFromJson(row["copy_metadata_json"]);
                    if (metadata.empty()) return;
                    Json sanitized = metadata;
                    try {
                        sanitizeCopyMetadata(sanitized);
                    } catch (const FormatError&) {
                        ++skipped;
                        return;
                    }
                    if (sanitized.dump() == metadata.dump()) return;
                    executor.execute("UPDATE copies SET copy_metadata_json = ?, updated_at = ? WHERE id = ?",
                                     {sanitized.dump(), now, backfillTextOf(row["id"])});
                });
    backfillReportSkipped("copy metadata", skipped);
}

void backfillCopyArchitectureRows(sqlite::Connection& executor) {
    int skipped = 0;
    std::vector<std::string> libraryCatalogIds;
    std::unordered_set<std::string> seen;
    const auto remember = [&](const std::string& id) {
        if (!id.empty() && seen.insert(id).second) libraryCatalogIds.push_back(id);
    };

    backfillForEachPage(executor,
                "SELECT " + copyMutationSelectColumns("cp") + " FROM copies cp WHERE cp.id > ?1 AND " +
                    backfillCopiesNeedingArchitecture() + " ORDER BY cp.id LIMIT ?2",
                100, [&](const Json& copy) {
                    remember(backfillTextOf(copy.value("library_catalog_id", Json())));
                    try {
                        // Two old copies may carry the same identifier: the first keeps it current and
                        // the other copy stays without history instead of stopping the pass.
                        sqlite::Savepoint savepoint(executor, "copy_identifier_backfill");
                        syncCopyIdentifiers(executor, copy);
                        savepoint.release();
                    } catch (const sqlite::SqliteError& error) {
                        if (!error.isUniqueViolation()) throw;
                        ++skipped;
                    }
                    const bool hasCreated = executor.queryOne(
                        "SELECT 1 FROM copy_events WHERE copy_id = ? AND event_type = 'created' LIMIT 1",
                        {backfillTextOf(copy["id"])}).has_value();
                    if (!hasCreated) {
                        recordCopyEvent(executor, "created", copy, Json{{"source", "local_backfill"}},
                                        copyStateFromRow(copy));
                    }
                });

    backfillForEachPage(
        executor,
        "SELECT lc.id FROM library_catalogs lc JOIN catalogs c ON c.id = lc.catalog_id "
        "LEFT JOIN library_catalog_copy_summary s ON s.library_catalog_id = lc.id "
        "LEFT JOIN copy_search_index x ON x.library_catalog_id = lc.id "
        "WHERE lc.id > ?1 AND lc.deleted_at IS NULL AND (s.library_catalog_id IS NULL OR x.library_catalog_id IS NULL "
        "OR (s.status_text IS NULL AND EXISTS (SELECT 1 FROM copies cp WHERE cp.library_catalog_id = lc.id "
        "AND cp.deleted_at IS NULL)) "
        "OR COALESCE(s.refreshed_at, '') < COALESCE(lc.updated_at, '') "
        "OR COALESCE(x.refreshed_at, '') < COALESCE(lc.updated_at, '') "
        "OR COALESCE(x.refreshed_at, '') < COALESCE(c.updated_at, '') "
        "OR EXISTS (SELECT 1 FROM copies cp WHERE cp.library_catalog_id = lc.id AND cp.deleted_at IS NULL "
        "AND (COALESCE(cp.updated_at, '') > COALESCE(s.refreshed_at, '') "
        "OR COALESCE(cp.updated_at, '') > COALESCE(x.refreshed_at, '')))) ORDER BY lc.id LIMIT ?2",
        100, [&](const Json& row) { remember(backfillTextOf(row["id"])); });

    for (const auto& id : libraryCatalogIds) refreshLibraryCatalogDerivedData(executor, id);
    backfillReportSkipped("copy identifiers", skipped);
}

void moveLibraryCatalogAcquisitionDefaults(sqlite::Connection& executor) {
    static constexpr const char* kKeys[] = {"copyFields", "accessionSettings", "barcodeSettings"};
    const auto rows = executor.query(
        "SELECT id, local_metadata_json, acquisition_defaults_json FROM library_catalogs "
        "WHERE local_metadata_json LIKE '%copyFields%' OR local_metadata_json LIKE '%accessionSettings%' "
        "OR local_metadata_json LIKE '%barcodeSettings%'");
    if (rows.empty()) return;
    const std::string now = utcNow();
    for (const auto& row : rows) {
        const std::string id = backfillTextOf(row["id"]);
        if (id.empty()) continue;
        Json metadata = mapFromJson(row["local_metadata_json"]);
        Json defaults = mapFromJson(row["acquisition_defaults_json"]);
        bool changed = false;
        for (const char* key : kKeys) {
            if (defaults.contains(key) || !metadata.contains(key)) continue;
            defaults[key] = metadata[key].is_object() ? metadata[key] : Json::object();
            metadata.erase(key);
            changed = true;
        }
        if (metadata.contains("dataFields") && metadata["dataFields"].is_object()) {
            try {
                Json sanitized = sanitizeTenantCatalogDataFields(metadata["dataFields"]);
                if (sanitized.dump() != metadata["dataFields"].dump()) {
                    metadata["dataFields"] = std::move(sanitized);
                    changed = true;
                }
            } catch (const FormatError&) {
                // This move runs on every schema step; a refused page count must not block it.
            }
        }
        if (!changed) continue;
        executor.execute(
            "UPDATE library_catalogs SET local_metadata_json = ?, acquisition_defaults_json = ?, updated_at = ? "
            "WHERE id = ?",
            {metadata.dump(), defaults.dump(), now, id});
    }
}

}  // namespace shelvora::collection
