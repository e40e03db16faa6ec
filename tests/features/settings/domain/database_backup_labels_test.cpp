#include "features/settings/domain/database_backup_labels.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {

using namespace std::chrono_literals;
namespace labels = database_backup_labels;

TEST(DatabaseBackupLabels, SizesDurationsAndWeekdays) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } sizes[] = {{0, "—"},          {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"},
                 {5LL << 30, "5.0 GB"}, {2048LL << 40, "2048.0 TB"}};
    for (const auto& c : sizes) EXPECT_EQ(labels::size(c.bytes), c.text) << c.bytes;

    EXPECT_EQ(labels::duration(std::nullopt), "—");
    EXPECT_EQ(labels::duration(59s), "59s");
    EXPECT_EQ(labels::duration(61s), "1m 1s");
    EXPECT_EQ(labels::duration(3725s + 900ms), "62m 5s");

    const auto& en = databaseBackupTexts(AppLanguage::English);
    EXPECT_EQ(labels::weekday(9, en), "Sunday");
    EXPECT_EQ(labels::weekday(0, en), "Monday");
    EXPECT_EQ(labels::status(BackupStatus::VerificationFailed, en), "Verification failed");
}

TEST(DatabaseBackupLabels, ScheduleAndRetentionFollowEachLanguage) {
    BackupConfiguration c;
    const auto& en = databaseBackupTexts(AppLanguage::English);
    const auto& bn = databaseBackupTexts(AppLanguage::Bengali);
    EXPECT_EQ(labels::schedule(c, en), "Every hour");
    c.frequency = BackupFrequency::EveryHours;
    c.intervalHours = 6;
    EXPECT_EQ(labels::schedule(c, en), "Every 6 hours");
    c.frequency = BackupFrequency::Daily;
    EXPECT_EQ(labels::schedule(c, en), "Daily at 02:00");
    EXPECT_EQ(labels::schedule(c, bn), "প্রতিদিন 02:00টায়");
    c.frequency = BackupFrequency::Weekly;
    c.weekday = 3;
    c.timeHour = 7;
    c.timeMinute = 5;
    EXPECT_EQ(labels::schedule(c, en), "Wednesday · 07:05");
    EXPECT_EQ(labels::retention(1, en), "1 backups");
    EXPECT_EQ(labels::retention(10, bn), "10টি ব্যাকআপ");
    EXPECT_EQ(&databaseBackupTexts(AppLanguage::Arabic), &databaseBackupTexts(appLanguageFromCode("fr")));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
