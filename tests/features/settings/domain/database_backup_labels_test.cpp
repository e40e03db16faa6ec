#include "features/settings/domain/database_backup_labels.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "features/settings/domain/recovery_key_reveal.h"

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

// --- Restoring a backup file and the recovery key ------------------------------------------------

namespace {

std::string revealRefusal(const RecoveryKeyReveal& reveal, const std::string& user, const std::string& password) {
    try {
        reveal.reveal(user, password);
    } catch (const StateError& error) {
        return error.what();
    }
    return "shown";
}

}  // namespace

TEST(RecoveryKeyReveal, OnlyTheRightPasswordShowsTheKeyOrWhereItComesFrom) {
    SecurityService::configureKeys({[] { return std::string("reveal-salt"); }, {}});
    const std::string hash = SecurityService::hashPassword("librarian-42");
    bool fromSetting = false;
    std::optional<std::string> secret = "base64:" + base64Encode(std::string(32, '\x07'));
    RecoveryKeyReveal reveal({.passwordHash = [&](const std::string& id) -> std::optional<std::string> {
                                  if (id == "1") return hash;
                                  return std::nullopt;
                              },
                              .keyFromSetting = [&] { return fromSetting; },
                              .storedSecret = [&] { return secret; }});

    EXPECT_EQ(revealRefusal(reveal, "1", "librarian-41"), "recovery_key_wrong_password");
    EXPECT_EQ(revealRefusal(reveal, "2", "librarian-42"), "recovery_key_wrong_password");
    EXPECT_EQ(revealRefusal(reveal, "", "librarian-42"), "recovery_key_wrong_password");

    const RecoveryKeyView shown = reveal.reveal("1", "librarian-42");
    EXPECT_EQ(shown.source, RecoveryKeyView::Source::Installation);
    EXPECT_TRUE(shown.text.starts_with("SRK1-")) << shown.text.substr(0, 4);
    EXPECT_EQ(shown.text.size(), 74u);

    fromSetting = true;
    EXPECT_EQ(reveal.reveal("1", "librarian-42").source, RecoveryKeyView::Source::DeploymentSetting);
    EXPECT_TRUE(reveal.reveal("1", "librarian-42").text.empty());
    fromSetting = false;
    secret.reset();
    EXPECT_EQ(revealRefusal(reveal, "1", "librarian-42"), "recovery_key_unavailable");
    SecurityService::configureKeys({});
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
