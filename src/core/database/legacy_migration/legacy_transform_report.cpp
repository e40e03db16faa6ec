#include "core/database/legacy_migration/legacy_transform_report.h"

#include <algorithm>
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

Json ratio(std::int64_t valid, std::int64_t total) {
    return Json{{"valid", valid}, {"total", total}, {"percent", LegacyCanonicalTransformer::percent(valid, total)}};
}

const char* const kImageColumns[] = {"profile_image", "cover_url", "cover_image_url"};

}  // namespace

void LegacyBundleFigures::check(std::string_view name, const Json& row, const char* column,
                                const std::unordered_set<std::string>& ids) {
    auto counted = _ratios.find(name);
    if (counted == _ratios.end()) counted = _ratios.emplace(std::string(name), Ratio{}).first;
    ++counted->second.total;
    // Read in place: a copy of each id per row was most of this check's cost.
    const auto found = row.find(column);
    if (found == row.end() || found->is_null()) return;
    const bool known = found->is_string() ? ids.count(found->get_ref<const std::string&>()) > 0
                                          : ids.count(found->dump()) > 0;
    if (known) ++counted->second.valid;
}

void LegacyBundleFigures::rowAdded(const std::string& table, const Json& row) {
    // A referring row always follows the records it refers to, so checking against the ids seen
    // so far is checking against the whole bundle.
    const auto idOf = [&]() -> std::optional<std::string> {
        const auto found = row.find("id");
        return found == row.end() ? std::nullopt : idText(*found);
    };
    if (table == "library_catalogs") {
        if (const auto id = idOf()) _libraryCatalogs.insert(*id);
    } else if (table == "copies") {
        if (const auto id = idOf()) _copies.insert(*id);
        check("copies_with_catalogue", row, "library_catalog_id", _libraryCatalogs);
    } else if (table == "members") {
        if (const auto id = idOf()) _members.insert(*id);
    } else if (table == "copy_identifiers") {
        check("identifiers_with_copy", row, "copy_id", _copies);
    } else if (table == "circulation_transactions") {
        check("circulation_with_member", row, "member_id", _members);
        check("circulation_with_copy", row, "copy_id", _copies);
    } else if (table == "catalogs") {
        if (!row.value("isbn_10", Json()).is_null() || !row.value("isbn_13", Json()).is_null()) ++_isbnGroups;
        // Most groups have no conflicts: their metadata text need not be read back.
        const auto text = row.find("metadata_json");
        if (text != row.end() && (!text->is_string() ||
                                  text->get_ref<const std::string&>().find("legacy_conflicting_fields") != std::string::npos)) {
            const Json metadata = legacyJsonMap(*text);
            const auto conflicts = metadata.find("legacy_conflicting_fields");
            if (conflicts != metadata.end() && conflicts->is_array() && !conflicts->empty()) ++_conflictGroups;
        }
    }
    for (const char* column : kImageColumns) {
        const auto found = row.find(column);
        if (found == row.end() || found->is_null()) continue;
        const std::string value = found->is_string() ? found->get<std::string>() : found->dump();
        if (!value.empty()) _media[table].insert(value);
    }
}

void LegacyBundleFigures::mappingAdded(const Json& mapping) {
    // The mapping's fields are read where they are: every source row makes one or more mappings.
    static const Json none;
    const auto field = [&](const char* name) -> const Json& {
        const auto found = mapping.find(name);
        return found == mapping.end() ? none : *found;
    };
    auto& target = _mappings[legacyText(field("target_table"))];
    const Json& outcomeValue = field("outcome");
    const std::string_view outcome =
        outcomeValue.is_string() ? std::string_view(outcomeValue.get_ref<const std::string&>()) : std::string_view();
    if (outcome == "migrated") ++target.migrated;
    if (outcome == "preserved_with_fallback") ++target.preserved;
    if (outcome == "skipped") {
        ++target.skipped;
        std::string source = legacyText(field("source_table"));
        if (source.empty()) source = "unknown";
        auto& bySource = target.skippedBySource.try_emplace(source, _sequence, 0).first->second;
        ++bySource.second;
    }
    if (LegacyMemberConverter::isRecoveredMemberReference(mapping)) ++target.recovered;
    ++_sequence;
}

void LegacyBundleFigures::tableRemoved(const std::string& table) {
    _mappings.erase(table);
    _media.erase(table);
    if (table == "copies") _ratios.erase("copies_with_catalogue");
    if (table == "copy_identifiers") _ratios.erase("identifiers_with_copy");
    if (table == "circulation_transactions") {
        _ratios.erase("circulation_with_member");
        _ratios.erase("circulation_with_copy");
    }
    if (table == "catalogs") _isbnGroups = _conflictGroups = 0;
}

LegacyMappingTally LegacyBundleFigures::tally() const {
    LegacyMappingTally tally;
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> skipped;
    for (const auto& [table, target] : _mappings) {
        tally.migrated += target.migrated;
        tally.skipped += target.skipped;
        tally.preservedWithFallback += target.preserved;
        tally.recoveredMemberReferences += target.recovered;
        for (const auto& [source, counted] : target.skippedBySource) {
            auto& merged = skipped.try_emplace(source, counted.first, 0).first->second;
            merged.first = std::min(merged.first, counted.first);
            merged.second += counted.second;
        }
    }
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (const auto& [source, counted] : skipped) {
        order.emplace_back(counted.first, source);
        tally.skippedOf[source] = counted.second;
    }
    std::sort(order.begin(), order.end());
    for (const auto& [sequence, source] : order) tally.skippedBySource[source] = tally.skippedOf[source];
    return tally;
}

Json LegacyBundleFigures::relationships() const {
    Json ratios = Json::object();
    for (const char* name : {"copies_with_catalogue", "identifiers_with_copy", "circulation_with_member",
                             "circulation_with_copy"}) {
        const auto found = _ratios.find(name);
        ratios[name] = found == _ratios.end() ? ratio(0, 0) : ratio(found->second.valid, found->second.total);
    }
    return ratios;
}

std::set<std::string> LegacyBundleFigures::referencedMedia() const {
    std::set<std::string> all;
    for (const auto& [table, values] : _media) all.insert(values.begin(), values.end());
    return all;
}

Json legacyPreflightValidation(const LegacyCanonicalBundle& bundle, const std::map<std::string, std::int64_t>& sourceCounts,
                               const LegacyMappingTally& tally, const Json& relationships) {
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

    Json validation = Json::object();
    validation["reconciliation"] = std::move(reconciliation);
    validation["relationships"] = relationships;
    validation["skipped_by_source"] = tally.skippedBySource;
    return validation;
}

Json legacyTransformReport(const LegacyReportInputs& in) {
    const auto& bundle = in.bundle;
    const std::int64_t legacyRows = countOf(in.session.counts, "itemDetails");
    const std::int64_t catalogues = bundle.rowCount("catalogs");
    // A large library brings a warning or more per record: the report names the first few and
    // counts every one by its code, and the run's message table holds them all. A list of every
    // warning would be copied with the report into the run row, its file and the screen.
    Json warnings = Json::array();
    std::int64_t warningCount = 0;
    std::map<std::string, std::int64_t> warningsByCode;
    bundle.forEachMessage([&](const Json& message) {
        if (message.value("severity", "") != "warning") return;
        ++warningCount;
        const Json code = message.value("code", Json());
        ++warningsByCode[code.is_string() ? code.get<std::string>() : std::string()];
        if (warnings.size() < kLegacyReportedWarnings) {
            warnings.push_back(Json{{"code", code}, {"message", message.value("message", Json())}});
        }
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
                                           {"isbn_groups", in.figures.isbnGroups()},
                                           {"metadata_conflict_groups", in.figures.conflictGroups()}};
    report["custom_fields"] =
        Json{{"collection_definitions", in.collectionDefinitions}, {"member_definitions", in.memberDefinitions}};
    report["validation"] = in.validation;
    report["outcomes"] = Json{{"migrated", in.tally.migrated},
                              {"skipped", in.tally.skipped},
                              {"preserved_with_fallback", in.tally.preservedWithFallback},
                              {"unsupported_records_preserved", bundle.sourceRecordCount()}};
    report["warnings"] = std::move(warnings);
    report["warning_count"] = warningCount;
    report["warning_counts"] = warningsByCode;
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
