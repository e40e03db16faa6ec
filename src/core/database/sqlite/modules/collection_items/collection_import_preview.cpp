#include "core/database/sqlite/modules/collection_items/collection_import_preview.h"

#include "core/services/caller_failure_text.h"

#include <set>

#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/import_field_definitions.h"
#include "core/database/sqlite/modules/collection_items/item_creation.h"
#include "core/database/sqlite/modules/collection_items/record_matching.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/domain/collection/collection_import_payload_validation.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

Json previewFailedResult(std::size_t row, const std::string& message) {
    return Json{{"row", row}, {"status", "failed"}, {"duplicate", false}, {"message", message}};
}

// The trimmed non-blank "libraryIds" entries, each once.
std::vector<std::string> previewChosenLibraries(const Json& payload) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const Json& given = member(payload, "libraryIds");
    if (!given.is_array()) return ids;
    for (const auto& entry : given) {
        const std::string id = trim(scalarText(entry));
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

Json previewPreviewRow(sqlite::Connection& db, const std::string& tenantId, std::size_t position, const Json& row,
                const Json& definitions, const std::string& accessionMode) {
    Json payload = row.is_object() ? row : Json::object();
    validateCollectionImportPayload(payload, accessionMode, importDefinitionFor(definitions, payload));
    if (trim(scalarText(member(payload, "materialTypeKey"))).empty()) throw refusalError(RefusalCode::import_material_type_required);
    const auto libraries = previewChosenLibraries(payload);
    if (libraries.empty()) throw refusalError(RefusalCode::import_library_required);
    ItemCreation::validatedCollectionLibraryIds(db, tenantId, libraries);

    Json copyRows = Json::array();
    if (member(payload, "copyRows").is_array()) {
        for (const auto& copy : payload["copyRows"]) {
            if (!copy.is_object()) continue;
            Json normalized = copy;
            copyRows.push_back(normalizeImportCopyRow(normalized));
        }
    }
    if (copyRows.size() > kMaxCopyRowsPerSave) throw refusalError(RefusalCode::copy_table_rows_limit);

    const auto catalogId = existingCatalogIdForImportPreview(db, payload);
    const auto holding = catalogId ? existingLibraryCatalogIdsForCatalog(db, tenantId, libraries, *catalogId)
                                   : std::map<std::string, std::string>{};
    for (const auto& library : libraries) validateImportCopyIdentifierUniqueness(db, tenantId, library, copyRows);

    Json libraryCatalogIds = Json::array();
    std::size_t existing = 0;
    for (const auto& library : libraries) {
        const auto it = holding.find(library);
        if (it == holding.end()) continue;
        ++existing;
        libraryCatalogIds.push_back(it->second);
    }
    const bool duplicate =
        !collectionImportHasExplicitCopyIdentifiers(member(row, "copyRows")) && existing == libraries.size();
    const char* status = duplicate ? "duplicate" : existing > 0 ? "partial_duplicate" : "validated";
    const char* message = duplicate       ? "Catalogue already exists."
                          : existing > 0 ? "Catalogue exists in some selected libraries."
                                         : "Validated";
    return Json{{"row", position},
                {"status", status},
                {"duplicate", duplicate},
                {"existingCount", existing},
                {"createCount", libraries.size() - existing},
                {"catalogId", catalogId ? Json(*catalogId) : Json(nullptr)},
                {"libraryCatalogIds", libraryCatalogIds},
                {"message", message}};
}

Json previewSummaryOf(const Json& results) {
    long long imported = 0;
    long long duplicates = 0;
    long long failed = 0;
    for (const auto& result : results) {
        const std::string status = result["status"].get<std::string>();
        if (status == "failed") ++failed;
        else if (status == "duplicate") ++duplicates;
        else ++imported;
    }
    return Json{{"requested", results.size()},
                {"imported", imported},
                {"duplicates", duplicates},
                {"failed", failed},
                {"dryRun", true}};
}

}  // namespace

std::string importFailureText(const std::exception& error) {
    if (dynamic_cast<const StateError*>(&error) != nullptr) return std::string("Bad state: ") + error.what();
    return callerFailureText(error, "CollectionImport");
}

Json importDefinitionFor(const Json& definitions, const Json& payload) {
    const Json& key = member(payload, "materialTypeKey");
    const std::string text = key.is_string() ? key.get<std::string>() : key.dump();
    return definitions.is_object() && definitions.contains(text) ? definitions[text] : Json();
}

Json previewImportRowsWithoutTenant(const Json& rows) {
    Json results = Json::array();
    const std::size_t count = rows.is_array() ? rows.size() : 0;
    for (std::size_t i = 1; i <= count; ++i) results.push_back(previewFailedResult(i, "Tenant is required."));
    return Json{{"summary", previewSummaryOf(results)}, {"results", results}};
}

Json previewImportRows(sqlite::Connection& db, const std::string& tenantId, const Json& rows, const Json& definitions,
                       const std::string& accessionMode) {
    Json results = Json::array();
    if (rows.is_array()) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            try {
                results.push_back(previewPreviewRow(db, tenantId, i + 1, rows[i], definitions, accessionMode));
            } catch (const CollectionImportPayloadException& error) {
                Json failed = previewFailedResult(i + 1, error.what());
                failed["issues"] = error.issues();
                results.push_back(std::move(failed));
            } catch (const std::exception& error) {
                results.push_back(previewFailedResult(i + 1, importFailureText(error)));
            }
        }
    }
    return Json{{"summary", previewSummaryOf(results)}, {"results", results}};
}

std::optional<std::string> existingCatalogIdForImportPreview(sqlite::Connection& db, const Json& payload) {
    const auto found = RecordMatching::findExistingCatalog(db, payload);
    if (!found) return std::nullopt;
    return nullableText(*found, "id");
}

std::map<std::string, std::string> existingLibraryCatalogIdsForCatalog(sqlite::Connection& db,
                                                                       const std::string& tenantId,
                                                                       const std::vector<std::string>& libraryIds,
                                                                       const std::string& catalogId) {
    std::map<std::string, std::string> byLibrary;
    if (libraryIds.empty()) return byLibrary;
    std::string placeholders;
    sqlite::Params params{tenantId, catalogId};
    for (const auto& id : libraryIds) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    for (const auto& row : db.query("SELECT CAST(library_id AS TEXT) AS library_id, CAST(id AS TEXT) AS id FROM "
                                    "library_catalogs WHERE tenant_id = ? AND catalog_id = ? AND deleted_at IS NULL "
                                    "AND library_id IN (" +
                                        placeholders + ")",
                                    params)) {
        const auto library = nullableText(row, "library_id");
        const auto id = nullableText(row, "id");
        if (library && id) byLibrary[*library] = *id;
    }
    return byLibrary;
}

}  // namespace shelvora::collection
