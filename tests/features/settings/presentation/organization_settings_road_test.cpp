#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/theme/app_design_tokens.h"
#include "features/settings/presentation/organization/organization_selection.h"
#include "features/settings/presentation/organization/organization_settings_page.h"
#include "support/app_config_fakes.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// Picks the row of `value` in the selection dialog that opens next, typing `search` first.
void chooseInNextDialog(const QString& search, const std::string& value, bool& chosen) {
    QTimer::singleShot(0, [search, value, &chosen] {
        auto* dialog = qobject_cast<OrganizationSelectionDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (!search.isEmpty()) {
            ASSERT_NE(dialog->search(), nullptr);
            QTest::keyClicks(dialog->search(), search);
        }
        const auto values = dialog->shownValues();
        const auto row = std::find(values.begin(), values.end(), value);
        if (row == values.end()) {
            dialog->reject();
            return;
        }
        dialog->chooseRow(static_cast<int>(row - values.begin()));
        chosen = true;
    });
}

// A librarian's road over the real local store: the organization's time zone and date format
// are chosen in their dialogs, saved, and read back when the page opens again.
class OrganizationSettingsRoad : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kOrg));
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = "admin";
        user.email = "admin@example.org";
        config->setSessionUser(user);
        signInOrgAdmin();
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }
    void openPage() {
        OrganizationSettingsPageOptions options;
        options.library = [this] { return library; };
        page = std::make_unique<OrganizationSettingsPage>(*config, std::move(options));
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    }

    testing::IsolatedDataFolder data;  // config.json of its own
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::unique_ptr<OrganizationSettingsPage> page;
};

}  // namespace

TEST_F(OrganizationSettingsRoad, ANewTimeZoneAndDateFormatAreSavedAndShownAgain) {
    openPage();
    QTest::keyClicks(page->nameInput(), QStringLiteral("Riverside Public Library"));
    page->selectTab(OrganizationTab::DateTime);

    bool zone = false;
    chooseInNextDialog(QStringLiteral("dhaka"), "Asia/Dhaka", zone);
    QTest::mouseClick(page->timezoneField(), Qt::LeftButton);
    ASSERT_TRUE(zone);
    bool format = false;
    chooseInNextDialog({}, "Y-m-d", format);
    QTest::keyClick(page->dateFormatField(), Qt::Key_Space);
    ASSERT_TRUE(format);
    EXPECT_EQ(page->dateFormatField()->subtitle(), "YYYY-MM-DD");

    ASSERT_TRUE(page->saveButton()->isEnabled());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isSaving() && !page->statusText().isEmpty(); }));
    ASSERT_EQ(page->statusText(), "Organization settings updated successfully.");
    // The application's regional settings follow, so every due date and receipt uses them.
    EXPECT_EQ(config->timezone(), "Asia/Dhaka");
    EXPECT_EQ(config->dateTimeFormat(), "Y-m-d");

    page.reset();
    openPage();
    EXPECT_EQ(page->nameInput()->text(), "Riverside Public Library");
    EXPECT_TRUE(page->timezoneField()->title().contains(QStringLiteral("Dhaka"))) << page->timezoneField()->title().toStdString();
    EXPECT_EQ(page->dateFormatField()->subtitle(), "YYYY-MM-DD");
    EXPECT_FALSE(page->saveButton()->isEnabled());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
