#include "features/settings/presentation/organization/organization_settings_page.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/config/app_config.h"
#include "core/theme/app_design_tokens.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/settings/presentation/organization/organization_selection.h"
#include "features/setup_wizard/presentation/widgets/country_code_picker.h"
#include "support/app_config_fakes.h"
#include "support/screen_samples.h"
#include "support/test_environment.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using testing::readyToClick;

OrganizationSettings storedSettings() {
    OrganizationSettings record;
    record.id = "local-organization";
    record.name = "City Library";
    record.email = "desk@city.example";
    record.address = "1 Main Road";
    record.phone = "1712345678";
    record.countryIso = "bd";
    record.dialingCode = "+880";
    record.country = "Bangladesh";
    record.timezone = "Asia/Dhaka";
    record.subdomain = "city";
    record.subdomainChangeCount = 0;
    record.subdomainChangeLimit = 1;
    return record;
}

void typeInto(QLineEdit* input, const QString& text) {
    input->setFocus();
    QTest::keyClicks(input, text);
}

class OrganizationSettingsPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        library->organizationSettings = storedSettings();
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
        UiStateFixture::TearDown();
    }
    OrganizationSettingsPage* open(int width = 1200) {
        OrganizationSettingsPageOptions options;
        options.library = [this] { return library; };
        options.portalDomain = "portal.example";
        options.subdomainCheckDelayMs = 40;
        options.saveLogo = [this](const std::filesystem::path& picture) {
            storedLogos.push_back(picture);
            return std::optional(std::filesystem::path("/branding/org_logo.jpg"));
        };
        options.chooseLogoFile = [this](QWidget*) { return pickedFile; };
        options.adjustLogo = [this](QWidget*, const QByteArray& picture, const QString&,
                                    const QString&) -> std::optional<QByteArray> {
            ++adjustCalls;
            if (cancelAdjust) return std::nullopt;
            return picture;
        };
        options.select = [this](QWidget*, std::vector<SelectionOption> offered, const QString&, const QString& hint,
                                SelectionPredicate, const std::string& current) -> std::optional<SelectionOption> {
            lastHint = hint;
            lastCurrent = current;
            for (auto& option : offered) {
                if (option.value == nextChoice) return option;
            }
            return std::nullopt;
        };
        page = std::make_unique<OrganizationSettingsPage>(*config, std::move(options));
        page->resize(width, 900);
        page->show();
        EXPECT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
        return page.get();
    }
    bool saveAndWait() {
        page->save();
        return processEventsUntil([&] { return !page->isSaving(); });
    }

    testing::IsolatedDataFolder data;  // config.json of its own
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::StubLibraryService> library = std::make_shared<testing::StubLibraryService>();
    std::unique_ptr<OrganizationSettingsPage> page;
    std::string nextChoice;
    QString pickedFile;
    bool cancelAdjust = false;
    int adjustCalls = 0;
    std::vector<std::filesystem::path> storedLogos;
    QString lastHint;
    std::string lastCurrent;
};

// Under the theme the contact number's box, which holds the dialing code without a border of its
// own, stands as tall as the text boxes of the form.
TEST_F(OrganizationSettingsPageTest, TheContactNumbersBoxStandsAsTallAsTheTextBoxes) {
    AppTheme::apply(*qApp, ThemeMode::Light, "en");
    open();
    auto* phoneBox = page->findChild<QFrame*>(QStringLiteral("organization-phone-box"));
    auto* picker = page->findChild<CountryCodePicker*>();
    ASSERT_NE(phoneBox, nullptr);
    ASSERT_NE(picker, nullptr);
    // The grid is laid out after the first load; wait for the box to take its height.
    processEventsUntil([&] { return phoneBox->height() >= page->nameInput()->height(); });
    EXPECT_EQ(phoneBox->height(), page->nameInput()->height());
    if (!testing::screenSamplesFolder().isEmpty()) {
        testing::saveScreenSample(page.get(), QStringLiteral("organization-phone"), {"light", ThemeMode::Light, "en"});
    }
    // No border of the picker's own inside the box: its left edge is its fill, as in the middle.
    const QImage look = picker->grab().toImage();
    EXPECT_EQ(look.pixelColor(0, look.height() / 2), look.pixelColor(look.width() / 2, 2));
}

TEST_F(OrganizationSettingsPageTest, SaveFollowsEveryChangeAndAnUndoneChangeDisablesItAgain) {
    open();
    EXPECT_EQ(page->shownTabCount(), 3);
    EXPECT_EQ(page->nameInput()->text(), "City Library");
    EXPECT_FALSE(page->saveButton()->isEnabled());
    typeInto(page->nameInput(), "s");
    EXPECT_TRUE(page->saveButton()->isEnabled());
    QTest::keyClick(page->nameInput(), Qt::Key_Backspace);
    EXPECT_FALSE(page->saveButton()->isEnabled());

    // A choice outside the inputs counts too: the organization type, the currency, the zone.
    page->chooseOrganizationType("school");
    EXPECT_TRUE(page->saveButton()->isEnabled());
    page->reload();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_FALSE(page->saveButton()->isEnabled());
    nextChoice = "BDT";
    page->openSelection("currency");
    EXPECT_EQ(lastCurrent, "USD");
    EXPECT_FALSE(lastHint.isEmpty());
    EXPECT_TRUE(page->saveButton()->isEnabled());
    EXPECT_EQ(page->currencyField()->title(), "Taka (BDT)");

    // An unchanged save does nothing and says nothing.
    page->reload();
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    page->save();
    EXPECT_TRUE(library->settingsUpdates.empty());
    EXPECT_TRUE(page->statusText().isEmpty());
}

TEST_F(OrganizationSettingsPageTest, ALocalSaveStoresTheRecordAndTheApplicationsZoneAndFormats) {
    open();
    nextChoice = "Asia/Kolkata";
    page->openSelection("timezone");
    nextChoice = "Y-m-d";
    page->openSelection("dateFormat");
    EXPECT_TRUE(lastHint.isEmpty());  // the format lists have no search
    page->portalInput()->setText("ignored");
    page->emailInput()->setText("   ");
    page->emailInput()->textEdited("   ");
    ASSERT_TRUE(saveAndWait());
    ASSERT_EQ(library->settingsUpdates.size(), 1u);
    const auto& [saved, logoFile] = library->settingsUpdates[0];
    EXPECT_EQ(saved.timezone, "Asia/Kolkata");
    EXPECT_EQ(saved.dateFormat, "Y-m-d");
    EXPECT_EQ(saved.timeFormat, "h:i A");
    EXPECT_EQ(saved.subdomain, "city");  // local mode keeps the portal as loaded
    EXPECT_EQ(saved.email, "");
    EXPECT_EQ(saved.countryIso, "bd");
    EXPECT_FALSE(logoFile);
    EXPECT_EQ(config->timezone(), "Asia/Kolkata");
    EXPECT_EQ(config->dateTimeFormat(), "Y-m-d");
    EXPECT_EQ(page->statusText(), "Organization settings updated successfully.");
    EXPECT_FALSE(page->statusIsError());
    EXPECT_FALSE(page->saveButton()->isEnabled());
}

TEST_F(OrganizationSettingsPageTest, RefusedSavesNameTheirReasonAndOpenTheirTab) {
    auto stored = storedSettings();
    stored.timezone = "Mars/Olympus";
    library->organizationSettings = stored;
    open();
    EXPECT_EQ(page->timezoneField()->title(), "Mars/Olympus");
    EXPECT_EQ(page->timezoneField()->error(), "Select a valid timezone.");
    EXPECT_EQ(page->previewText(), "Fix the timezone, date format, or time format to see a preview.");
    page->nameInput()->setText("  ");
    page->nameInput()->textEdited("  ");
    page->save();
    EXPECT_EQ(page->statusText(), "Organization name is required.");
    // An edit that does not mend it keeps the sentence; typing the name takes it away.
    page->emailInput()->setText("office@city.org");
    page->emailInput()->textEdited("office@city.org");
    EXPECT_EQ(page->statusText(), "Organization name is required.");
    page->nameInput()->setText("City Library Trust");
    page->nameInput()->textEdited("City Library Trust");
    EXPECT_TRUE(page->statusText().isEmpty());
    page->save();
    EXPECT_EQ(page->statusText(), "Select a valid timezone.");
    EXPECT_EQ(page->activeTab(), OrganizationTab::DateTime);
    EXPECT_TRUE(library->settingsUpdates.empty());

    // A refused local update shows only that the save failed; the form stays for another try.
    nextChoice = "UTC";
    page->openSelection("timezone");
    library->updateFailure = "NOT NULL constraint failed: library_info.name";
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(page->statusText(), "Unable to save organization settings.");
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(OrganizationSettingsPageTest, AFailedFirstLoadKeepsSaveDisabledUntilARetryLoads) {
    library->failSettings = true;
    open();
    EXPECT_EQ(page->statusText(), "Unable to load organization settings.");
    EXPECT_TRUE(page->statusIsError());
    typeInto(page->nameInput(), "Anything");
    EXPECT_FALSE(page->saveButton()->isEnabled());
    page->save();
    EXPECT_TRUE(library->settingsUpdates.empty());
    auto* retry = page->findChild<QPushButton*>(QStringLiteral("organization-retry"));
    ASSERT_NE(retry, nullptr);
    EXPECT_TRUE(retry->isVisible());
    library->failSettings = false;
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    EXPECT_TRUE(page->statusText().isEmpty());
    EXPECT_EQ(page->nameInput()->text(), "City Library");
    typeInto(page->nameInput(), "s");
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

TEST_F(OrganizationSettingsPageTest, ReadinessCountsTheLogoAndTheCloudPortal) {
    open();
    // Everything but the logo: 10 of 11.
    EXPECT_EQ(page->readinessText(), "91% complete");
    EXPECT_EQ(page->missingGroupLabels(), std::vector<QString>{"General"});
    page.reset();

    config->setMode(AppMode::Cloud);
    auto stored = storedSettings();
    stored.logoUrl = "https://cdn.example/logo.png";
    library->organizationSettings = stored;
    open();
    EXPECT_EQ(page->shownTabCount(), 4);
    EXPECT_EQ(page->readinessText(), "92% complete");  // no custom domain: 12 of 13
    EXPECT_EQ(page->missingGroupLabels(), std::vector<QString>{"Portal"});
    EXPECT_EQ(page->subdomainStatusText(), "URL changes used 0 of 1.");
}

TEST_F(OrganizationSettingsPageTest, ABurstOfTypingChecksTheLibraryIdOnceAndTheSavedIdClearsTheCheck) {
    config->setMode(AppMode::Cloud);
    library->subdomainAnswer = [](const std::string& id) { return SubdomainCheckResult{true, id + " is available."}; };
    open();
    page->selectTab(OrganizationTab::Cloud);
    page->portalInput()->selectAll();
    typeInto(page->portalInput(), "Town");
    EXPECT_EQ(page->subdomainStatusText(), "Checking Library Portal availability...");
    ASSERT_TRUE(processEventsUntil([&] { return !library->subdomainRequests.empty(); }));
    ASSERT_TRUE(processEventsUntil([&] { return page->subdomainStatusText() == "town is available."; }));
    EXPECT_EQ(library->subdomainRequests, std::vector<std::string>{"town"});

    // The saved Library ID typed back clears the result without asking.
    page->portalInput()->selectAll();
    typeInto(page->portalInput(), "CITY");
    testing::processEventsFor(100);
    EXPECT_EQ(library->subdomainRequests.size(), 1u);
    EXPECT_EQ(page->subdomainStatusText(), "URL changes used 0 of 1.");

    // A refused Library ID stops the save on the Portal tab with the check's message.
    library->subdomainAnswer = [](const std::string&) { return SubdomainCheckResult{false, "Taken."}; };
    page->selectTab(OrganizationTab::General);
    page->portalInput()->selectAll();
    typeInto(page->portalInput(), "busy");
    ASSERT_TRUE(processEventsUntil([&] { return page->subdomainStatusText() == "Taken."; }));
    page->save();
    EXPECT_EQ(page->activeTab(), OrganizationTab::Cloud);
    EXPECT_EQ(page->statusText(), "Taken.");
    EXPECT_TRUE(library->settingsUpdates.empty());
}

TEST_F(OrganizationSettingsPageTest, TheLibraryPortalReadsLeftToRightOnAnArabicScreen) {
    LocalizationScope::setLanguage("ar");
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    config->setMode(AppMode::Cloud);
    open();
    EXPECT_EQ(page->portalInput()->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(page->nameInput()->layoutDirection(), Qt::RightToLeft);
}

TEST_F(OrganizationSettingsPageTest, APickedLogoIsStoredOnlyOnSaveAndAnOversizedFileIsRefusedUndecoded) {
    testing::TemporaryDirectory folder;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = QString::fromStdString((folder.path() / "logo.png").string());
    ASSERT_TRUE(picture.save(file));
    open();

    // Cancelling the adjust dialog changes nothing.
    pickedFile = file;
    cancelAdjust = true;
    page->pickLogo();
    ASSERT_TRUE(processEventsUntil([&] { return adjustCalls == 1; }));
    testing::processEventsFor(50);
    EXPECT_FALSE(page->form().pendingLogoPath);
    EXPECT_FALSE(page->saveButton()->isEnabled());

    cancelAdjust = false;
    page->pickLogo();
    ASSERT_TRUE(processEventsUntil([&] { return page->form().pendingLogoPath.has_value(); }));
    const std::filesystem::path pending = *page->form().pendingLogoPath;
    EXPECT_TRUE(std::filesystem::exists(pending));
    EXPECT_TRUE(storedLogos.empty());  // nothing stored before Save
    EXPECT_EQ(page->readinessText(), "100% complete");
    ASSERT_TRUE(page->saveButton()->isEnabled());
    ASSERT_TRUE(saveAndWait());
    ASSERT_EQ(storedLogos, std::vector<std::filesystem::path>{pending});
    ASSERT_EQ(library->settingsUpdates.size(), 1u);
    EXPECT_EQ(library->settingsUpdates[0].first.logoUrl, "/branding/org_logo.jpg");
    EXPECT_FALSE(library->settingsUpdates[0].second);  // local mode passes no upload
    EXPECT_FALSE(std::filesystem::exists(pending));     // the temporary copy is gone

    // A file over the size limit never reaches the decoder or the adjust dialog.
    const auto huge = folder.path() / "huge.png";
    { std::ofstream(huge) << "x"; }
    std::filesystem::resize_file(huge, 21ull * 1024 * 1024);
    pickedFile = QString::fromStdString(huge.string());
    page->pickLogo();
    ASSERT_TRUE(processEventsUntil([&] { return page->statusIsError(); }));
    EXPECT_EQ(adjustCalls, 2);
}

TEST(OrganizationSelectionDialogTest, SearchFiltersAtOnceAndMarksTheCurrentRow) {
    OrganizationSelectionDialog dialog(currencySelectionOptions(),
                                       {"Currency", "Search currency by name or ISO code...", currencyOptionMatches,
                                        "BDT", "Close"});
    ASSERT_NE(dialog.search(), nullptr);
    dialog.search()->setText("taka");
    EXPECT_EQ(dialog.shownValues(), std::vector<std::string>{"BDT"});
    EXPECT_TRUE(dialog.list()->item(0)->text().endsWith(QStringLiteral("✓")));
    dialog.chooseRow(0);
    ASSERT_TRUE(dialog.chosen());
    EXPECT_EQ(dialog.chosen()->value, "BDT");

    OrganizationSelectionDialog formats({{"d/m/Y", "19/12/2026", "DD/MM/YYYY"}}, {"Date Format", {}, {}, "", "Close"});
    EXPECT_EQ(formats.search(), nullptr);
    EXPECT_FALSE(formats.chosen());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
