#include "features/migration_remap/application/migration_remap_source_service.h"

#include <array>

#include "core/database/legacy_migration/legacy_migration_service.h"
#include "core/database/legacy_migration/legacy_organization_zone.h"
#include "core/database/legacy_migration/legacy_remap_source_reader.h"
#include "core/database/legacy_migration/legacy_source_readers.h"
#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/utils/support_logger.h"
#include "features/migration_remap/data/migration_remap_repository.h"
#include "features/migration_remap/domain/remap_result_values.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
namespace results = remap_results;

struct MappingDescription {
    const char* sourceTable;
    const char* targetTable;
    const char* targetField;
    std::vector<std::string> candidates;
};

const std::vector<MappingDescription>& descriptions() {
    static const std::vector<MappingDescription> all = {
        {"itemDetails", "library_catalogs", "material_type_key", {"itemCat", "itemCategory"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.category.category",
         {"itemSubCategory", "itemSubCat", "subCategory", "subCat", "categoryName", "itemSubCategoryId", "itemSubCatId",
          "subCategoryId", "subCatId"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.basic.title", {"itemTitle"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.basic.author", {"itemAuthor"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.basic.publisher", {"itemPublisher", "publisher"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.basic.subject", {"itemSubject", "subject"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.basic.language", {"itemLanguage", "language"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.publication.edition", {"itemEdition", "edition"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.publication.placeOfPublication",
         {"itemPublishPlace", "placeOfPublication"}},
        {"itemDetails", "library_catalogs", "local_metadata_json.dataFields.classification.classification",
         {"itemClassification"}},
        {"itemDetails", "copies", "shelf_location", {"itemLocation", "rackNo", "shelf"}},
        {"itemDetails", "catalogs", "cover_url", {"itemImage", "imagePath"}},
        {"borrowerDetails", "members", "full_name", {"brrName"}},
        {"borrowerDetails", "members", "email", {"brrMailId", "brrEmail", "email"}},
        {"borrowerDetails", "members", "phone", {"brrContact", "brrPhone", "phone"}},
        {"borrowerDetails", "members", "profile_image", {"brrImage"}},
        {"borrowerDetails", "member_types", "name", {"brrCategory", "memberType", "memberCategory"}},
        {"borrowerDetails", "membership_plans", "name", {"memPlan", "membershipPlan", "planName"}},
    };
    return all;
}

std::string valueTypeOf(const std::string& field) {
    if (field == "material_type_key" || field == "local_metadata_json.dataFields.category.category") {
        return "normalized_collection";
    }
    if (field == "cover_url" || field == "profile_image") return "media";
    if (field == "email" || field == "phone") return field;
    return "text";
}

// Picture columns stay offered for the field they feed although they are never raw values.
bool keptPictureColumn(const std::string& field, const std::string& column) {
    if (field == "cover_url") return column == "itemImage" || column == "imagePath";
    if (field == "profile_image") return column == "brrImage";
    return false;
}

[[noreturn]] void failSource(const char* code) { throw MigrationRemapException(code); }

// The manifest's run must be the completed migration of this very file.
bool isCompletedRunOf(const Json& run, const std::string& fingerprint) {
    return run.value("status", Json()) == "completed" &&
           results::text(run.value("source_fingerprint", Json())) == fingerprint &&
           !results::text(run.value("id", Json())).empty();
}

}  // namespace

PreparedMigrationRemapSource::PreparedMigrationRemapSource() = default;
PreparedMigrationRemapSource::~PreparedMigrationRemapSource() = default;

MigrationRemapSourceService::MigrationRemapSourceService(
    std::shared_ptr<legacy_migration::LegacyMigrationService> legacy, OrganizationZone organizationZone)
    : _legacy(std::move(legacy)), _zone(std::move(organizationZone)) {}

MigrationRemapSourceService::~MigrationRemapSourceService() = default;

MigrationRemapSourceService::OrganizationZone MigrationRemapSourceService::localOrganizationZone(
    SqliteDatabase& store, std::string tenantId, std::string libraryId) {
    return [&store, tenantId = std::move(tenantId), libraryId = std::move(libraryId)] {
        return legacy_migration::legacyOrganizationZone(store, tenantId, libraryId);
    };
}

Json MigrationRemapSourceService::manifestRequest(const std::string& fingerprint, long long page, const Json& after) {
    Json request = {{"source_fingerprint", fingerprint},
                    {"page", page},
                    {"per_page", kManifestPerPage},
                    {"target_tables",
                     {"library_catalogs", "copies", "members", "collection_material_types", "member_types",
                      "membership_plans", "circulation_transactions", "circulation_events", "catalog_publications",
                      "catalog_contributors", "catalog_classifications", "member_field_values"}}};
    if (after.is_object() && !after.empty()) request["after"] = after;
    return request;
}

Json MigrationRemapSourceService::fieldMappings(const legacy_migration::LegacyMigrationSession& session,
                                                const Json& labels) {
    Json mappings = Json::array();
    for (const auto& description : descriptions()) {
        const std::string field = description.targetField;
        Json sourceFields = Json::array();
        const auto columns = session.columns.find(description.sourceTable);
        if (columns != session.columns.end()) {
            for (const auto& column : columns->second) {
                if (!legacy_migration::isSensitiveLegacyColumn(column) || keptPictureColumn(field, column)) {
                    sourceFields.push_back(column);
                }
            }
        }
        Json suggested = nullptr;
        for (const auto& candidate : description.candidates) {
            if (session.hasColumn(description.sourceTable, candidate)) {
                suggested = candidate;
                break;
            }
        }
        Json mapping = Json::object();
        mapping["source_table"] = description.sourceTable;
        mapping["target_table"] = description.targetTable;
        mapping["target_field"] = field;
        mapping["source_field_labels"] = results::map(results::map(labels).value(description.sourceTable, Json()));
        mapping["source_fields"] = std::move(sourceFields);
        mapping["suggested_source_field"] = std::move(suggested);
        mapping["value_type"] = valueTypeOf(field);
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

std::shared_ptr<PreparedMigrationRemapSource> MigrationRemapSourceService::prepare(
    const std::string& legacyFilePath, std::shared_ptr<MigrationRemapRepository> repository) {
    SupportLogger::action(kLogSource, "prepareStart");
    auto prepared = std::make_shared<PreparedMigrationRemapSource>();
    bool analysed = false;
    try {
        prepared->session = _legacy->analyze(legacyFilePath);
        analysed = true;
        const auto& session = prepared->session;
        if (!session.canMigrate()) failSource("source_invalid");
        prepared->repository = repository;
        prepared->firstManifest =
            results::map(repository->execute("source_manifest", manifestRequest(session.sourceFingerprint, 1)));
        const Json run = results::map(prepared->firstManifest.value("legacy_run", Json()));
        if (!isCompletedRunOf(run, session.sourceFingerprint) ||
            results::text(run.value("completed_at", Json())).empty()) {
            failSource("completed_legacy_source_required");
        }
        const auto total = results::wholeNumber(prepared->firstManifest.value("total", Json()));
        if (!total || *total < 0) failSource("source_manifest_invalid");

        // The run's own zone: its days were read in it, whatever the organization's zone is now.
        const std::string runZone = results::text(run.value("timezone", Json()));
        const std::string zone = !runZone.empty() ? legacy_migration::legacyOrganizationZone(Json{{"timezone", runZone}})
                                 : _zone          ? _zone()
                                                  : std::string("UTC");
        prepared->reader = std::make_unique<legacy_migration::LegacyRemapSourceReader>(session, zone);
        Json header = Json::object();
        header["format"] = "shelvora-remap-v1";
        header["source_fingerprint"] = session.sourceFingerprint;
        header["source_file_name"] = session.sourceFileName;
        Json legacyRun = Json::object();
        for (const char* key : {"id", "status", "completed_at", "source_fingerprint", "library_id", "timezone"}) {
            legacyRun[key] = run.value(key, Json());
        }
        header["legacy_run"] = std::move(legacyRun);
        header["field_mappings"] = fieldMappings(session, prepared->reader->readRemapSourceFieldLabels());
        header["record_count"] = *total;
        prepared->header = std::move(header);
        SupportLogger::action(kLogSource, "prepareSuccess");
        return prepared;
    } catch (const std::exception& error) {
        if (prepared->reader) prepared->reader->close();
        if (analysed) _legacy->discard(prepared->session);
        const auto* remap = dynamic_cast<const MigrationRemapException*>(&error);
        SupportLogger::error(kLogSource, "prepareFailed", remap ? remap->code() : std::string(error.what()));
        throw;
    }
}

void MigrationRemapSourceService::records(PreparedMigrationRemapSource& prepared, const RecordSink& sink) {
    if (prepared.closed || !prepared.reader || !prepared.repository) failSource("source_invalid");
    const Json& header = prepared.header;
    const long long recordCount = results::integer(header.value("record_count", Json()));
    const Json headerRun = results::map(header.value("legacy_run", Json()));
    const std::string runId = results::text(headerRun.value("id", Json()));
    const std::string& fingerprint = prepared.session.sourceFingerprint;
    long long produced = 0;
    Json after = nullptr;
    for (long long page = 1; produced < recordCount; ++page) {
        const Json manifest = page == 1 ? prepared.firstManifest
                                        : results::map(prepared.repository->execute(
                                              "source_manifest", manifestRequest(fingerprint, page, after)));
        const Json run = results::map(manifest.value("legacy_run", Json()));
        if (!isCompletedRunOf(run, fingerprint) || results::text(run.value("id", Json())) != runId ||
            results::wholeNumber(manifest.value("total", Json())) != recordCount) {
            failSource("source_manifest_changed");
        }
        const auto mappings = results::maps(manifest.value("mappings", Json()));
        if (mappings.empty() || mappings.size() > static_cast<std::size_t>(kManifestPerPage) ||
            produced + static_cast<long long>(mappings.size()) > recordCount) {
            failSource("source_manifest_invalid");
        }
        Json requests = Json::array();
        for (const auto& mapping : mappings) requests.push_back(mapping);
        Json batch = prepared.reader->readRemapSourceBatch(requests);
        for (auto& record : batch) {
            const std::size_t size = record.dump(-1, ' ', false, Json::error_handler_t::replace).size();
            if (size > kMaxRecordBytes) {
                record["source_values"] = Json::object();
                record["source_fields"] = Json::object();
                record["raw_source_values"] = Json::object();
                record["manual_review_reason"] = "manual_mapping_required";
            }
            if (!sink(std::move(record))) return;
        }
        produced += static_cast<long long>(mappings.size());
        after = mappings.back();
    }
}

void MigrationRemapSourceService::close(PreparedMigrationRemapSource& prepared) {
    if (prepared.closed) return;
    prepared.closed = true;
    if (prepared.reader) prepared.reader->close();
    prepared.reader.reset();
    if (_legacy) _legacy->discard(prepared.session);
}

}  // namespace shelvora
