#include "features/settings/presentation/opac/opac_settings_page.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/services/implementations/cloud/cloud_pending_registration_service.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

// The OPAC page in cloud mode against the fake REST server.
class OpacSettingsPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Cloud);
        config->setTenantId(std::string("org-7"));
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        api.signIn();
        service = std::make_shared<CloudPendingRegistrationService>(api.client());
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
        UiStateFixture::TearDown();
    }
    void answerSettings(const std::string& settings) {
        api.server.on("GET", "/opac/settings", testing::FakeHttpResponse{.body = R"({"settings":)" + settings + "}"});
    }
    void open() {
        page = std::make_unique<OpacSettingsPage>(*config, OpacSettingsPageOptions{.service = [this] { return service; }});
        page->resize(1100, 900);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    }
    std::vector<testing::FakeHttpRequest> posts() const {
        std::vector<testing::FakeHttpRequest> found;
        for (const auto& request : api.server.requests()) {
            if (request.method == "POST") found.push_back(request);
        }
        return found;
    }

    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    testing::FakeCloudApi api;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<CloudPendingRegistrationService> service;
    std::unique_ptr<OpacSettingsPage> page;
};

TEST_F(OpacSettingsPageTest, DefaultsShowCleanAndTheProviderListIsStoredOnceChanged) {
    answerSettings(R"({"allow_public_registration":true})");
    open();
    EXPECT_TRUE(page->featureBox(0)->isChecked());   // public catalogue on by default
    EXPECT_FALSE(page->featureBox(3)->isChecked());  // digital library off by default
    EXPECT_TRUE(page->providerBox(0)->isChecked());
    EXPECT_TRUE(page->providerBox(1)->isChecked());
    EXPECT_TRUE(page->sectionBox(0)->isChecked());
    EXPECT_FALSE(page->sectionBox(2)->isChecked());
    EXPECT_TRUE(page->brandingInput(0)->text().isEmpty());
    EXPECT_FALSE(page->isDirty());
    EXPECT_FALSE(page->saveButton()->isEnabled());

    page->providerBox(1)->setChecked(false);  // OPDS off with no stored list
    EXPECT_EQ((*page->working())["custom_settings"]["digital_providers"], Json::parse(R"(["library_storage"])"));
    page->providerBox(1)->setChecked(true);
    EXPECT_EQ((*page->working())["custom_settings"]["digital_providers"], Json::parse(R"(["library_storage","opds"])"));
    EXPECT_TRUE(page->isDirty());  // the list is now stored

    // An absent feature switched off and on again is stored, so the page stays changed.
    page->featureBox(3)->setChecked(true);
    page->featureBox(3)->setChecked(false);
    EXPECT_TRUE(page->isDirty());
}

TEST_F(OpacSettingsPageTest, ASaveSendsOnlyTheTwoMapsAndShowsWhatTheServerStored) {
    answerSettings(R"({"allow_public_registration":true,"custom_settings":{"holds":true},"section_visibility":{}})");
    api.server.on("POST", "/opac/settings", [](const testing::FakeHttpRequest&) {
        return testing::FakeHttpResponse{.body = R"({"settings":{"custom_settings":{"holds":true,"app_name":"City OPAC"},
                                                   "section_visibility":{}}})"};
    });
    open();
    // A stored feature switched off and on again is no change.
    page->featureBox(1)->setChecked(false);
    page->featureBox(1)->setChecked(true);
    EXPECT_FALSE(page->isDirty());

    page->brandingInput(0)->setFocus();
    QTest::keyClicks(page->brandingInput(0), "city opac");
    ASSERT_TRUE(page->saveButton()->isEnabled());
    page->save();
    EXPECT_FALSE(page->tabs()->isEnabled());  // no edit can be lost to the stored record
    ASSERT_TRUE(processEventsUntil([&] { return !page->isSaving(); }));
    ASSERT_EQ(posts().size(), 1u);
    const Json sent = Json::parse(posts()[0].body);
    ASSERT_TRUE(sent.contains("settings"));
    EXPECT_FALSE(sent["settings"].contains("allow_public_registration"));
    EXPECT_EQ(sent["settings"]["custom_settings"]["app_name"], "city opac");
    EXPECT_EQ(page->brandingInput(0)->text(), "City OPAC");
    EXPECT_EQ(page->statusText(), "Pending registration settings saved.");
    EXPECT_FALSE(page->isDirty());
    // The success text stays through edits.
    QTest::keyClicks(page->brandingInput(0), "!");
    EXPECT_EQ(page->statusText(), "Pending registration settings saved.");
}

TEST_F(OpacSettingsPageTest, ALoadFailureShowsNoTabsAndLocalModeAsksNothing) {
    api.server.on("GET", "/opac/settings",
                  testing::FakeHttpResponse{.status = 422, .body = R"({"message":"This organization has no OPAC."})"});
    open();
    EXPECT_EQ(page->statusText(), "This organization has no OPAC.");
    EXPECT_TRUE(page->statusIsError());
    EXPECT_FALSE(page->tabs()->isVisible());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    page.reset();

    const auto before = api.server.requests().size();
    config->setMode(AppMode::Local);
    open();
    EXPECT_EQ(page->statusText(), "OPAC settings are available in Cloud setup.");
    EXPECT_FALSE(page->saveButton()->isEnabled());
    EXPECT_EQ(api.server.requests().size(), before);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
