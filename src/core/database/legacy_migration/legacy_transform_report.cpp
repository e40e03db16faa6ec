#include "core/database/legacy_migration/legacy_transform_report.h"

#include <cmath>
#include <unordered_set>

#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_member_converter.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

namespace {

std::int64_t countOf(const std::map<std::string, std::int64_t>& counts, const std::string& key) {
    const auto found = counts.find(key);
    return found == counts.end() ? 0 : found->second;
}

// The string form ids are compared in; null is no id.
std::optional<std::string> idText(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::unordered_set<std::string> idsOf(const LegacyCanonicalBundle& bundle, const std::string& table) {
    std::unordered_set<std::string> ids;
    bundle.forEachRow(table, [&](const Json& row) {
        if (const auto id = idText(row.value("id", Json()))) ids.insert(*id);
    });
    return ids;
}

Json ratio(std::int64_t valid, std::int64_t total) {
    return Json{{"valid", valid}, {"total", total}, {"percent", LegacyCanonicalTransformer::percent(valid, total)}};
}

// The rows of a table whose column names a record of the id set.
Json ratioOf(const LegacyCanonicalBundle& bundle, const std::string& table, const std::string& column,
             const std::unordered_set<std::string>& ids) {
    std::int64_t valid = 0;
    std::int64_t total = 0;
    bundle.forEachRow(table, [&](const Json& row) {
        ++total;
        const auto id = idText(row.value(column, Json()));
        if (id && ids.count(*id)) ++valid;
    });
    return ratio(valid, total);
}

}  // namespace

LegacyMappingTally LegacyMappingTally::of(const LegacyCanonicalBundle& bundle) {
    LegacyMappingTally tally;
    bundle.forEachMapping([&](const Json& mapping) {
        const std::string outcome = mapping.value("outcome", "");
        if (outcome == "migrated") ++tally.migrated;
        if (outcome == "preserved_with_fallback") ++tally.preservedWithFallback;
        if (outcome == "skipped") {
            ++tally.skipped;
            std::string source = legacyText(mapping.value("source_table", Json()));
            if (source.empty()) source = "unknown";
            ++tally.skippedOf[source];
            tally.skippedBySource[source] = tally.skippedOf[source];
        }
        if (LegacyMemberConverter::isRecoveredMemberReference(mapping)) ++tally.recoveredMemberReferences;
    });
    return tally;
}

Json legacyPreflightValidation(const LegacyCanonicalBundle& bundle, const std::map<std::string, std::int64_t>& sourceCounts,
                               const LegacyMappingTally& tally) {
    const auto skipped = [&](const std::string& table) { return countOf(tally.skippedOf, table); };
    const std::int64_t members = bundle.rowCount("members");
    Json reconciliation = Json::object();
    reconciliation["members"] = Json{{"source", countOf(sourceCounts, "borrowerDetails")},
                                     {"ready", members - tally.recoveredMemberReferences},
                                     {"recovered_references", tally.recoveredMemberReferences},
                                     {"target_total", members},
                                     {"skipped", skipped("borrowerDetails")}};
    reconciliation["copies"] = Json{{"source", countOf(sourceCounts, "itemDetails")},
                                    {"ready", bundle.rowCount("copies")},
                                    {"skipped", skipped("itemDetails")}};
    reconciliation["circulation"] = Json{{"source", countOf(sourceCounts, "issuedItem")},
                                         {"ready", bundle.rowCount("circulation_transactions")},
                                         {"skipped", skipped("issuedItem")}};
    reconciliation["payments"] = Json{{"source", countOf(sourceCounts, "paymentDetails")},
                                      {"ready", bundle.rowCount("account_invoices")},
                                      {"skipped", skipped("paymentDetails")}};

    const auto libraryCatalogs = idsOf(bundle, "library_catalogs");
    const auto copies = idsOf(bundle, "copies");
    const auto memberIds = idsOf(bundle, "members");
    Json relationships = Json::object();
    relationships["copies_with_catalogue"] = ratioOf(bundle, "copies", "library_catalog_id", libraryCatalogs);
    relationships["identifiers_with_copy"] = ratioOf(bundle, "copy_identifiers", "copy_id", copies);
    relationships["circulation_with_member"] = ratioOf(bundle, "circulation_transactions", "member_id", memberIds);
    relationships["circulation_with_copy"] = ratioOf(bundle, "circulation_transactions", "copy_id", copies);

    Json validation = Json::object();
    validation["reconciliation"] = std::move(reconciliation);
    validation["relationships"] = std::move(relationships);
    validation["skipped_by_source"] = tally.skippedBySource;
    return validation;
}

Json legacyTransformReport(const LegacyReportInputs& in) {
    const auto& bundle = in.bundle;
    std::int64_t isbnGroups = 0;
    std::int64_t conflictGroups = 0;
    bundle.forEachRow("catalogs", [&](const Json& row) {
        if (!row.value("isbn_10", Json()).is_null() || !row.value("isbn_13", Json()).is_null()) ++isbnGroups;
        const Json metadata = legacyJsonMap(row.value("metadata_json", Json()));
        const auto conflicts = metadata.find("legacy_conflicting_fields");
        if (conflicts != metadata.end() && conflicts->is_array() && !conflicts->empty()) ++conflictGroups;
    });
    const std::int64_t legacyRows = countOf(in.session.counts, "itemDetails");
    const std::int64_t catalogues = bundle.rowCount("catalogs");
    Json warnings = Json::array();
    bundle.forEachMessage([&](const Json& message) {
        if (message.value("severity", "") == "warning")
            warnings.push_back(Json{{"code", message.value("code", Json())}, {"message", message.value("message", Json())}});
    });
    Json sourceCounts = Json::object();
    for (const auto& [table, count] : in.session.counts) sourceCounts[table] = count;

    Json report = Json::object();
    report["engine_version"] = LegacyCanonicalTransformer::kEngineVersion;
    report["source_fingerprint"] = in.session.sourceFingerprint;
    report["schema_fingerprint"] = in.session.schemaFingerprint;
    report["legacy_family"] = familyKey(in.session.family);
    report["selected_areas"] = in.selection.keys();
    report["source_counts"] = std::move(sourceCounts);
    report["expected_target_counts"] = in.expectedTargetCounts;
    report["reference_recovery_counts"] = Json{{"members", in.tally.recoveredMemberReferences}};
    report["media"] = Json{{"detected", bundle.mediaDetected}, {"exported", bundle.mediaExported}, {"imported", 0},
                           {"skipped", bundle.mediaSkipped}};
    report["catalogue_aggregation"] = Json{{"legacy_rows", legacyRows},
                                           {"catalogue_records", catalogues},
                                           {"physical_copies", bundle.rowCount("copies")},
                                           {"rows_aggregated_as_copies", legacyRows - catalogues},
                                           {"isbn_groups", isbnGroups},
                                           {"metadata_conflict_groups", conflictGroups}};
    report["custom_fields"] =
        Json{{"collection_definitions", in.collectionDefinitions}, {"member_definitions", in.memberDefinitions}};
    report["validation"] = in.validation;
    report["outcomes"] = Json{{"migrated", in.tally.migrated},
                              {"skipped", in.tally.skipped},
                              {"preserved_with_fallback", in.tally.preservedWithFallback},
                              {"unsupported_records_preserved", bundle.sourceRecordCount()}};
    report["warnings"] = std::move(warnings);
    report["source_modified"] = false;
    report["date_precision"] = "Legacy circulation dates are preserved as date-only.";
    report["password_policy"] = "Legacy passwords were not migrated; reset is required.";
    return report;
}

Json legacyRunRow(const LegacyMigrationSession& session, const std::string& tenantId, const std::string& libraryId,
                  const std::string& actingUserId, const std::string& timestamp) {
    Json counts = Json::object();
    for (const auto& [table, count] : session.counts) counts[table] = count;
    Json run = Json::object();
    run["id"] = session.runId;
    run["tenant_id"] = tenantId;
    run["library_id"] = libraryId;
    run["source_fingerprint"] = session.sourceFingerprint;
    run["source_file_name"] = session.sourceFileName;
    run["source_size"] = session.sourceSize;
    run["schema_fingerprint"] = session.schemaFingerprint;
    run["legacy_family"] = familyKey(session.family);
    run["engine_version"] = LegacyCanonicalTransformer::kEngineVersion;
    run["source_counts_json"] = counts.dump();
    run["started_by"] = actingUserId;
    run["started_at"] = timestamp;
    run["created_at"] = timestamp;
    run["updated_at"] = timestamp;
    return run;
}

}  // namespace shelvora::legacy_migration
