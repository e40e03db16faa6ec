#include "features/startup/presentation/cloud_backup_startup_failure.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/paths.h"
#include "core/errors/errors.h"
#include "core/utils/support_logger.h"
#include "core/widgets/snack_bar.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(CloudBackupStartupFailure, TakesTheFirstSupportedSystemLanguageElseArabic) {
    const std::vector<std::pair<QStringList, std::string>> cases{
        {{QStringLiteral("bn-BD"), QStringLiteral("en-US")}, "bn"},
        {{QStringLiteral("fr-FR"), QStringLiteral("en_GB")}, "en"},
        {{QStringLiteral("AR-EG")}, "ar"},
        {{QStringLiteral("fr-FR"), QStringLiteral("de")}, "ar"},
        {{}, "ar"},
        {{QStringLiteral("eng")}, "ar"},
    };
    for (const auto& [languages, expected] : cases) {
        EXPECT_EQ(CloudBackupStartupFailure::startupLanguage(languages), expected) << languages.join(',').toStdString();
    }
}

class CloudBackupStartupFailureTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        std::ofstream(PathHelper::getDataDirectory() / SupportLogger::kMarkerFileName);
        SupportLogger::init();
    }
    testing::IsolatedDataFolder _folder;
};

TEST_F(CloudBackupStartupFailureTest, RestartsOrSaysWhyNotAndOffersTheButtonAgain) {
    int attempts = 0;
    bool fail = true;
    CloudBackupStartupFailure screen([&] {
        ++attempts;
        if (fail) throw StateError("The application could not be started again.");
    });
    screen.resize(800, 600);
    screen.show();
    auto* button = screen.findChild<QPushButton*>(QStringLiteral("restartButton"));
    EXPECT_EQ(button->text(), QStringLiteral("Restart Shelvora"));

    button->click();
    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(screen.isRestarting());
    const SnackBar* bar = SnackBar::current(&screen);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), QStringLiteral("Restore needs attention"));
    const auto lines = testing::logMessages(*SupportLogger::logFilePath());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "PortableBackup: ERROR restart | portable_restart_failed (StateError)");

    fail = false;
    button->click();
    EXPECT_EQ(attempts, 2);
}

TEST_F(CloudBackupStartupFailureTest, SpeaksTheStartUpLanguage) {
    LocalizationScope::setLanguage("bn");
    CloudBackupStartupFailure screen([] {});
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("startupFailureTitle"))->text(),
              QStringLiteral("পুনরুদ্ধারে মনোযোগ প্রয়োজন"));
    EXPECT_EQ(screen.findChild<QPushButton*>(QStringLiteral("restartButton"))->text(),
              QStringLiteral("Shelvora পুনরায় চালু করুন"));
    LocalizationScope::setLanguage("ar");
    EXPECT_TRUE(screen.findChild<QLabel*>(QStringLiteral("startupFailureBody"))
                    ->text()
                    .startsWith(QStringLiteral("تعذر على Shelvora إكمال الاسترداد بأمان.")));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
