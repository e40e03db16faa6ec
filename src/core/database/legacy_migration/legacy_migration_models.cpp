#include "core/database/legacy_migration/legacy_migration_models.h"

#include <algorithm>

#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

std::string familyKey(LegacySchemaFamily family) {
    switch (family) {
        case LegacySchemaFamily::partialNoItems: return "legacy-partial-no-items";
        case LegacySchemaFamily::receiptPath: return "legacy-receipt-path";
        case LegacySchemaFamily::receiptReport: return "legacy-receipt-report";
        case LegacySchemaFamily::coreImagePath: return "legacy-core-image-path";
        case LegacySchemaFamily::coreImageText: return "legacy-core-image-text";
        case LegacySchemaFamily::unknown: break;
    }
    return "legacy-unknown";
}

std::string severityName(LegacyMigrationSeverity severity) {
    switch (severity) {
        case LegacyMigrationSeverity::error: return "error";
        case LegacyMigrationSeverity::fatal: return "fatal";
        case LegacyMigrationSeverity::warning: break;
    }
    return "warning";
}

const std::vector<LegacyMigrationArea>& allLegacyMigrationAreas() {
    static const std::vector<LegacyMigrationArea> areas{
        LegacyMigrationArea::members,  LegacyMigrationArea::collection,  LegacyMigrationArea::circulation,
        LegacyMigrationArea::payments, LegacyMigrationArea::coverImages, LegacyMigrationArea::profileImages};
    return areas;
}

std::string areaKey(LegacyMigrationArea area) {
    switch (area) {
        case LegacyMigrationArea::members: return "members";
        case LegacyMigrationArea::collection: return "collection";
        case LegacyMigrationArea::circulation: return "circulation";
        case LegacyMigrationArea::payments: return "payments";
        case LegacyMigrationArea::coverImages: return "cover_images";
        case LegacyMigrationArea::profileImages: return "profile_images";
    }
    return "";
}

std::vector<LegacyMigrationArea> areaRequirements(LegacyMigrationArea area) {
    switch (area) {
        case LegacyMigrationArea::circulation: return {LegacyMigrationArea::members, LegacyMigrationArea::collection};
        case LegacyMigrationArea::payments:
        case LegacyMigrationArea::profileImages: return {LegacyMigrationArea::members};
        case LegacyMigrationArea::coverImages: return {LegacyMigrationArea::collection};
        case LegacyMigrationArea::members:
        case LegacyMigrationArea::collection: break;
    }
    return {};
}

std::string LegacyMigrationMessage::makeId(const std::string& runId, const std::string& code, const Json& details) {
    return "lmm_" + sha256Hex(runId + "|" + code + "|" + details.dump()).substr(0, 32);
}

Json LegacyMigrationMessage::toDatabaseRow() const {
    Json row = Json::object();
    row["id"] = id;
    row["severity"] = severityName(severity);
    row["code"] = code;
    row["source_table"] = sourceTable ? Json(*sourceTable) : Json(nullptr);
    row["source_key"] = sourceKey ? Json(*sourceKey) : Json(nullptr);
    row["message"] = message;
    row["details_json"] = details.is_object() ? details.dump() : std::string("{}");
    return row;
}

bool LegacyMigrationSession::canMigrate() const {
    if (family == LegacySchemaFamily::unknown) return false;
    return std::none_of(messages.begin(), messages.end(),
                        [](const auto& m) { return m.severity == LegacyMigrationSeverity::fatal; });
}

bool LegacyMigrationSession::hasTable(const std::string& table) const {
    return std::find(tables.begin(), tables.end(), table) != tables.end();
}

bool LegacyMigrationSession::hasColumn(const std::string& table, const std::string& column) const {
    const auto found = columns.find(table);
    if (found == columns.end()) return false;
    return std::find(found->second.begin(), found->second.end(), column) != found->second.end();
}

Json LegacyMigrationSession::publicSummary() const {
    Json summary = Json::object();
    summary["run_id"] = runId;
    summary["source_file_name"] = sourceFileName;
    summary["source_size"] = sourceSize;
    summary["source_fingerprint"] = sourceFingerprint;
    summary["schema_fingerprint"] = schemaFingerprint;
    summary["legacy_family"] = familyKey(family);
    summary["source_was_encrypted"] = sourceWasEncrypted;
    summary["tables"] = tables;
    Json columnMap = Json::object();
    for (const auto& [table, names] : columns) columnMap[table] = names;
    summary["columns"] = columnMap;
    Json countMap = Json::object();
    for (const auto& [table, count] : counts) countMap[table] = count;
    summary["counts"] = countMap;
    Json list = Json::array();
    for (const auto& message : messages) {
        list.push_back(Json{{"severity", severityName(message.severity)},
                            {"code", message.code},
                            {"message", message.message},
                            {"details", message.details}});
    }
    summary["messages"] = list;
    return summary;
}

std::vector<std::string> LegacyMigrationSelection::keys() const {
    std::vector<std::string> result;
    for (const auto area : areas) result.push_back(areaKey(area));
    std::sort(result.begin(), result.end());
    return result;
}

bool LegacyMigrationSelection::isValid() const {
    if (areas.empty()) return false;
    for (const auto area : areas) {
        for (const auto required : areaRequirements(area)) {
            if (!includes(required)) return false;
        }
    }
    return true;
}

bool LegacyMigrationMediaArchives::isEmpty() const {
    const auto blank = [](const std::optional<std::string>& path) { return !path || legacyText(Json(*path)).empty(); };
    return blank(coverImagesZipPath) && blank(profileImagesZipPath);
}

double LegacyMigrationProgress::fraction() const {
    if (total < 1) return 0.0;
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

std::int64_t LegacyMigrationPreview::totalMembersReady() const {
    const auto found = tableCounts.find("members");
    return found == tableCounts.end() ? 0 : found->second;
}

std::int64_t LegacyMigrationPreview::recoveredMemberReferences() const {
    const auto found = report.find("reference_recovery_counts");
    if (found == report.end() || !found->is_object()) return 0;
    const auto members = found->find("members");
    if (members == found->end()) return 0;
    return parseLegacyInteger(legacyText(*members)).value_or(0);
}

std::int64_t LegacyMigrationPreview::sourceMembersReady() const {
    const auto ready = totalMembersReady();
    const auto recovered = recoveredMemberReferences();
    return ready < recovered ? ready : ready - recovered;
}

std::int64_t LegacyMigrationPreview::totalSourceMembers() const {
    const auto found = sourceCounts.find("borrowerDetails");
    return (found == sourceCounts.end() ? 0 : found->second) + recoveredMemberReferences();
}

}  // namespace shelvora::legacy_migration
