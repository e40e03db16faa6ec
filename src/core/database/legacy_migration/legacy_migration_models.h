#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The records that pass between the steps of a migration from the previous library program's
// database: the analysed source, the user's choices, findings, progress and outcomes. All of
// them are plain values; none is stored as such.
namespace shelvora::legacy_migration {

using Json = nlohmann::ordered_json;

enum class LegacySchemaFamily { unknown, partialNoItems, receiptPath, receiptReport, coreImagePath, coreImageText };

// The stored word ("legacy_family" in summaries, run rows and catalogue metadata).
std::string familyKey(LegacySchemaFamily family);

enum class LegacyMigrationSeverity { warning, error, fatal };

std::string severityName(LegacyMigrationSeverity severity);

enum class LegacyMigrationArea { members, collection, circulation, payments, coverImages, profileImages };

// Every area in the order the page offers them.
const std::vector<LegacyMigrationArea>& allLegacyMigrationAreas();
std::string areaKey(LegacyMigrationArea area);
// The areas that must be selected with this one.
std::vector<LegacyMigrationArea> areaRequirements(LegacyMigrationArea area);

struct LegacyMigrationMessage {
    std::string id;
    LegacyMigrationSeverity severity = LegacyMigrationSeverity::warning;
    std::string code;
    std::string message;
    std::optional<std::string> sourceTable;
    std::optional<std::string> sourceKey;
    Json details = Json::object();

    // "lmm_" and 32 hexadecimal characters of SHA-256 over run id, code and details: the same
    // finding of one run always has the same id.
    static std::string makeId(const std::string& runId, const std::string& code, const Json& details);
    // The row of the store's message table.
    Json toDatabaseRow() const;
};

struct LegacyMigrationSession {
    std::string runId;
    std::string sourcePath;
    std::string sourceFileName;
    std::int64_t sourceSize = 0;
    std::string sourceFingerprint;
    std::string workingDirectory;
    std::string workingCopyPath;
    std::string schemaFingerprint;
    LegacySchemaFamily family = LegacySchemaFamily::unknown;
    bool sourceWasEncrypted = false;
    std::vector<std::string> tables;
    std::map<std::string, std::vector<std::string>> columns;
    std::map<std::string, std::int64_t> counts;
    std::vector<LegacyMigrationMessage> messages;
    Json generalSettings = Json::object();

    bool canMigrate() const;
    bool hasTable(const std::string& table) const;
    bool hasColumn(const std::string& table, const std::string& column) const;
    // What may be shown or written to a report: no working or source path.
    Json publicSummary() const;
};

struct LegacyMigrationSelection {
    std::set<LegacyMigrationArea> areas;

    bool includes(LegacyMigrationArea area) const { return areas.count(area) > 0; }
    std::vector<std::string> keys() const;
    bool isValid() const;
};

inline constexpr const char* kInvalidSelectionMessage =
    "Select at least one area and include the required record areas for Circulation, Payments, Cover Images, "
    "and Profile Images.";

struct LegacyMigrationMediaArchives {
    std::optional<std::string> coverImagesZipPath;
    std::optional<std::string> profileImagesZipPath;

    bool isEmpty() const;
};

struct LegacyMigrationProgress {
    std::string stage;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::string label;

    double fraction() const;
};

struct LegacyMigrationPreview {
    std::map<std::string, std::int64_t> sourceCounts;
    std::map<std::string, std::int64_t> tableCounts;
    std::int64_t warningCount = 0;
    std::int64_t blockingCount = 0;
    std::int64_t skippedMappingCount = 0;
    std::int64_t mediaDetected = 0;
    std::int64_t mediaExported = 0;
    bool targetIsFresh = false;
    Json report = Json::object();

    std::int64_t totalMembersReady() const;
    std::int64_t recoveredMemberReferences() const;
    std::int64_t sourceMembersReady() const;
    std::int64_t totalSourceMembers() const;
};

struct LegacyMigrationResult {
    std::string runId;
    std::map<std::string, std::int64_t> migratedCounts;
    std::int64_t warningCount = 0;
    std::int64_t mediaExported = 0;
    std::int64_t mediaDetected = 0;
    std::int64_t mediaImported = 0;
    std::optional<std::string> reportPath;
    Json report = Json::object();
};

}  // namespace shelvora::legacy_migration
