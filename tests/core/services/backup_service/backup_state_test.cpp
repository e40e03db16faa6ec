#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors/errors.h"
#include "core/services/backup_service/backup_files.h"
#include "core/services/backup_service/backup_schedule.h"
#include "core/services/backup_service/backup_state_json.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;
namespace json = backup_state_json;

TimePoint utc(const char* text) { return *json::parseInstant(text); }

}  // namespace

TEST(BackupStateJson, ConfigurationIsReadKeyByKey) {
    const BackupConfiguration loose = json::configurationFromJson(
        R"({"enabled":"1","type":"FULL","frequency":"Weekly","retention_count":5.9,"time_hour":null,"location":" /b "})");
    EXPECT_TRUE(loose.enabled);
    EXPECT_EQ(loose.type, BackupType::Database);  // names are case-sensitive
    EXPECT_EQ(loose.frequency, BackupFrequency::Hourly);
    EXPECT_EQ(loose.retentionCount, 5);
    EXPECT_EQ(loose.timeHour, 2);
    EXPECT_EQ(loose.location, " /b ");  // kept as written
    EXPECT_FALSE(loose.nextRunAtUtc);

    EXPECT_FALSE(json::configurationFromJson(R"({"enabled":" FALSE "})").enabled);
    EXPECT_FALSE(json::configurationFromJson(R"({"enabled":0})").enabled);
    EXPECT_TRUE(json::configurationFromJson(R"({"enabled":"maybe"})").enabled);

    // A hand-edited retention can never ask to delete every backup.
    EXPECT_EQ(json::configurationFromJson(R"({"retention_count":0})").retentionCount, 1);
    EXPECT_EQ(json::configurationFromJson(R"({"retention_count":5000})").retentionCount, 100);

    for (const char* broken : {R"({"retention_count":"5"})", R"([1])", "{", R"({"weekday":true})"}) {
        EXPECT_THROW(json::configurationFromJson(broken), FormatError) << broken;
    }
}

TEST(BackupStateJson, ConfigurationTextHasTheFileOrderAndRoundTrips) {
    BackupConfiguration c;
    c.type = BackupType::Full;
    c.frequency = BackupFrequency::EveryHours;
    c.intervalHours = 6;
    c.location = "/srv/backups";
    c.nextRunAtUtc = utc("2026-03-07T14:05:02.123Z");
    const std::string text = json::configurationToJson(c);
    EXPECT_EQ(text,
              R"({"enabled":true,"type":"full","frequency":"everyHours","interval_hours":6,"time_hour":2,)"
              R"("time_minute":0,"weekday":7,"retention_count":10,"location":"/srv/backups",)"
              R"("next_run_at_utc":"2026-03-07T14:05:02.123Z"})");
    EXPECT_EQ(json::configurationFromJson(text), c);
}

TEST(BackupStateJson, HistorySkipsBadEntriesOneByOne) {
    const auto history = json::historyFromJson(
        R"([{"id":"1","status":"completed","started_at_utc":"2026-01-01T00:00:00Z","size_bytes":10.7},)"
        R"({"id":"2","status":"exploded","started_at_utc":"2026-02-01T00:00:00+01:00"},)"
        R"({"id":"3","size_bytes":"many"}, 7,)"
        R"({"id":"4","status":"completed"}])");
    ASSERT_EQ(history.records.size(), 3u);
    EXPECT_EQ(history.skippedEntries, 2u);
    EXPECT_EQ(history.records[0].id, "2");  // newest start first
    EXPECT_EQ(history.records[0].status, BackupStatus::Failed);
    EXPECT_EQ(history.records[0].startedAtUtc, utc("2026-01-31T23:00:00Z"));
    EXPECT_EQ(history.records[1].sizeBytes, 10);
    EXPECT_EQ(history.records[2].id, "4");  // no start: 1970, last
    EXPECT_EQ(history.records[2].trigger, "manual");
    EXPECT_THROW(json::historyFromJson(R"({"id":"1"})"), FormatError);

    BackupRecord record{.id = "9",
                        .type = BackupType::Full,
                        .status = BackupStatus::VerificationFailed,
                        .startedAtUtc = utc("2026-01-01T10:00:00.000001Z"),
                        .completedAtUtc = utc("2026-01-01T10:01:01Z"),
                        .message = "m",
                        .trigger = "scheduled",
                        .fileCount = 3};
    EXPECT_EQ(json::historyFromJson(json::historyToJson({record})).records.front(), record);
    EXPECT_EQ(record.duration(), 61s - 1us);
}

TEST(BackupSchedule, NextRunTable) {
    struct Case {
        const char* name;
        BackupFrequency frequency;
        int interval, hour, minute, weekday;
        const char* zone;
        const char* now;
        const char* expected;
    };
    using F = BackupFrequency;
    const std::vector<Case> cases{
        {"hourly", F::Hourly, 1, 2, 0, 7, "UTC", "2026-01-07T10:20:00Z", "2026-01-07T11:20:00Z"},
        {"interval 500 is 168 hours", F::EveryHours, 500, 2, 0, 7, "UTC", "2026-01-07T10:00:00Z", "2026-01-14T10:00:00Z"},
        {"interval 0 is one hour", F::EveryHours, 0, 2, 0, 7, "UTC", "2026-01-07T10:00:00Z", "2026-01-07T11:00:00Z"},
        {"daily 02:00 at 01:59", F::Daily, 1, 2, 0, 7, "UTC", "2026-01-07T01:59:00Z", "2026-01-07T02:00:00Z"},
        {"daily 02:00 at 02:00", F::Daily, 1, 2, 0, 7, "UTC", "2026-01-07T02:00:00Z", "2026-01-08T02:00:00Z"},
        {"daily in the zone", F::Daily, 1, 9, 30, 7, "Asia/Kolkata", "2026-01-07T05:00:00Z", "2026-01-08T04:00:00Z"},
        // 2026-01-07 is a Wednesday.
        {"weekly Wednesday after the time", F::Weekly, 1, 7, 5, 3, "UTC", "2026-01-07T08:00:00Z", "2026-01-14T07:05:00Z"},
        {"weekly Wednesday before the time", F::Weekly, 1, 7, 5, 3, "UTC", "2026-01-07T07:00:00Z", "2026-01-07T07:05:00Z"},
        {"weekly Wednesday on a Thursday", F::Weekly, 1, 7, 5, 3, "UTC", "2026-01-08T08:00:00Z", "2026-01-14T07:05:00Z"},
        // Summer time starts in Berlin on 2026-03-29: 09:00 is 08:00Z before it and 07:00Z after.
        {"daily across summer time", F::Daily, 1, 9, 0, 7, "Europe/Berlin", "2026-03-28T10:00:00Z", "2026-03-29T07:00:00Z"},
        {"weekly across summer time", F::Weekly, 1, 9, 0, 6, "Europe/Berlin", "2026-03-28T10:00:00Z",
         "2026-04-04T07:00:00Z"},
        {"weekly across winter time", F::Weekly, 1, 9, 0, 6, "Europe/Berlin", "2026-10-24T10:00:00Z",
         "2026-10-31T08:00:00Z"},
    };
    for (const Case& c : cases) {
        BackupConfiguration configuration;
        configuration.frequency = c.frequency;
        configuration.intervalHours = c.interval;
        configuration.timeHour = c.hour;
        configuration.timeMinute = c.minute;
        configuration.weekday = c.weekday;
        EXPECT_EQ(nextBackupRun(configuration, utc(c.now), c.zone), utc(c.expected)) << c.name;
    }
}

TEST(BackupSchedule, AnUnknownZoneUsesTheMachineClock) {
    testing::ScopedEnvironment zone("TZ", "UTC");
    BackupConfiguration configuration;
    configuration.frequency = BackupFrequency::Daily;
    EXPECT_EQ(nextBackupRun(configuration, utc("2026-01-07T01:00:00Z"), "Mars/Olympus"), utc("2026-01-07T02:00:00Z"));
}

TEST(BackupFiles, NamesTheEngineOwns) {
    for (const char* name : {"LibraryBackup_DB_2025-03-07_140502.zip", "LibraryBackup_FULL_2025-03-07_140502-2.zip"}) {
        EXPECT_TRUE(backup_files::isArchiveName(name)) << name;
    }
    for (const char* name : {"LibraryBackup_DB_2025-03-07_140502.zip.bak", "notes.zip", "LibraryBackup_DB_x.zip",
                             "../LibraryBackup_DB_2025-03-07_140502.zip", "LibraryBackup_DB_2025-03-07_14050.zip"}) {
        EXPECT_FALSE(backup_files::isArchiveName(name)) << name;
    }
    EXPECT_TRUE(backup_files::isPartialName(".LibraryBackup_DB_2025-03-07_140502.partial"));
    EXPECT_TRUE(backup_files::isPartialName(".LibraryBackup_DB_2025-03-07_140502.partial.aB3xY9"));
    EXPECT_FALSE(backup_files::isPartialName(".LibraryBackup_DB_2025-03-07_140502.partial.keep-me"));
    EXPECT_FALSE(backup_files::isPartialName("LibraryBackup_DB_2025-03-07_140502.partial"));
    EXPECT_TRUE(backup_files::isStateTemporaryName(".backup-history.json.tmp-4021"));
    EXPECT_FALSE(backup_files::isStateTemporaryName(".backup-history.json.tmp-"));
    EXPECT_FALSE(backup_files::isStateTemporaryName("notes.json.tmp-1"));
    EXPECT_TRUE(backup_files::isWorkFolderName("local-backup-1767225600000000"));
    EXPECT_FALSE(backup_files::isWorkFolderName("local-backup-"));
    EXPECT_FALSE(backup_files::isWorkFolderName("local-backup-1/.."));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
