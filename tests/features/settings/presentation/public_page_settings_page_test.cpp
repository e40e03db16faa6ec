#include "features/settings/presentation/public_page/public_page_settings_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/widgets/localization_scope.h"
#include "core/services/implementations/cloud/cloud_public_page_service.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

// The public page settings in cloud mode against the fake REST server.
class PublicPageSettingsPageTest : public testing::UiStateFixture {
protected:
    void SetUp() override {
        UiStateFixture::SetUp();
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setMode(AppMode::Cloud);
        config->setTenantId(std::string("org-7"));
        config->setSessionUser({.userId = "7", .name = "Admin", .role = "admin"});
        api.signIn();
        service = std::make_shared<CloudPublicPageService>(api.client());
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
        UiStateFixture::TearDown();
    }
    void answer(const char* method, const char* path, const std::string& record, int status = 200) {
        api.server.on(method, path, testing::FakeHttpResponse{.status = status, .body = record});
    }
    void open() {
        PublicPageSettingsPageOptions options;
        options.service = [this] { return service; };
        options.openUrl = [this](const QString& url) {
            opened.push_back(url);
            return true;
        };
        page = std::make_unique<PublicPageSettingsPage>(*config, std::move(options));
        page->resize(1100, 900);
        page->show();
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    }
    bool finish() {
        return processEventsUntil([&] { return !page->isBusy(); });
    }

    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    testing::FakeCloudApi api;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<CloudPublicPageService> service;
    std::unique_ptr<PublicPageSettingsPage> page;
    std::vector<QString> opened;
};

constexpr const char* kLoaded = R"({"public_page":{"revision":3,"public_url":"https://city.portal.example",
    "draft":{"hero":{"heading":"Welcome"},"branding":{"primary_color":"#14B8A6"},"seo":{"indexable":"true"}}}})";

TEST_F(PublicPageSettingsPageTest, SaveDraftFollowsChangesAndPublishSendsTheDraft) {
    answer("GET", "/public-page", kLoaded);
    answer("POST", "/public-page/publish",
           R"({"public_page":{"revision":4,"public_url":"https://city.portal.example","draft":{"hero":{"heading":"Hello"}}}})");
    open();
    EXPECT_EQ(page->revisionText(), "Revision 3");
    EXPECT_TRUE(page->showsAddress());
    EXPECT_FALSE(page->indexableSwitch()->isChecked());  // the text "true" is not the boolean
    EXPECT_FALSE(page->saveDraftButton()->isEnabled());
    EXPECT_TRUE(page->publishButton()->isEnabled());  // also with an unchanged draft

    page->headingInput()->setFocus();
    QTest::keyClick(page->headingInput(), Qt::Key_A);
    EXPECT_TRUE(page->saveDraftButton()->isEnabled());
    QTest::keyClick(page->headingInput(), Qt::Key_Backspace);
    EXPECT_FALSE(page->saveDraftButton()->isEnabled());

    // A key that was absent now holds the empty text: still a change.
    auto* tagline = page->findChildren<QPlainTextEdit*>().front();
    tagline->setPlainText("x");
    tagline->setPlainText("");
    EXPECT_TRUE(page->saveDraftButton()->isEnabled());

    page->primaryColourInput()->setFocus();
    page->primaryColourInput()->selectAll();
    QTest::keyClicks(page->primaryColourInput(), "#abcdef");
    EXPECT_EQ(page->primaryColourInput()->text(), "#ABCDEF");
    EXPECT_EQ((*page->draft())["branding"]["primary_color"], "#ABCDEF");

    page->publish();
    ASSERT_TRUE(finish());
    const auto requests = api.server.requests();
    ASSERT_EQ(requests.back().path, "/public-page/publish");
    const Json sent = Json::parse(requests.back().body);
    EXPECT_EQ(sent.dump().find("#ABCDEF") != std::string::npos, true) << sent.dump();
    EXPECT_EQ(page->revisionText(), "Revision 4");
    EXPECT_FALSE(page->saveDraftButton()->isEnabled());
}

TEST_F(PublicPageSettingsPageTest, AGoodSaveClearsAnEarlierFailureAndOnlyHttpsAddressesOpen) {
    answer("GET", "/public-page", R"({"public_page":{"public_url":"http://city.portal.example","draft":{"hero":{}}}})");
    int saves = 0;
    api.server.on("PUT", "/public-page/draft", [&saves](const testing::FakeHttpRequest&) {
        ++saves;
        if (saves == 1) return testing::FakeHttpResponse{.status = 422, .body = R"({"message":"Heading is too long."})"};
        return testing::FakeHttpResponse{.body = R"({"public_page":{"revision":1,"draft":{"hero":{"heading":"Hi"}}}})"};
    });
    open();
    EXPECT_EQ(page->revisionText(), "Revision 0");
    page->openPublicPage();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(page->errorText(), "The public page could not be opened.");

    QTest::keyClicks(page->headingInput(), "Hi");
    page->saveDraft();
    ASSERT_TRUE(finish());
    EXPECT_EQ(page->errorText(), "Heading is too long.");
    EXPECT_EQ(page->headingInput()->text(), "Hi");  // the edits stay
    page->saveDraft();
    ASSERT_TRUE(finish());
    EXPECT_TRUE(page->errorText().isEmpty());
    EXPECT_EQ(page->revisionText(), "Revision 1");
    EXPECT_FALSE(page->showsAddress());
}

TEST_F(PublicPageSettingsPageTest, LocalModeShowsTheGateWithoutARequestAndPermissionsGateTheButtons) {
    config->setMode(AppMode::Local);
    open();
    EXPECT_TRUE(page->showsCloudGate());
    EXPECT_TRUE(api.server.requests().empty());
    page.reset();

    config->setMode(AppMode::Cloud);
    SessionUserUpdate staff;
    staff.userId = "8";
    staff.role = "librarian";
    staff.permissions = std::vector<std::string>{"public_page.edit"};
    config->setSessionUser(staff);
    answer("GET", "/public-page", kLoaded);
    open();
    EXPECT_FALSE(page->publishButton()->isEnabled());
    page->publish();
    testing::processEventsFor(50);
    for (const auto& request : api.server.requests()) EXPECT_NE(request.path, "/public-page/publish");
}

// Every wrapped line of a card is shown: each label is at least as tall as its text needs at the
// width it got, and the card fits the page.
void expectWholeNoticeText(QWidget* page, const QString& cardName) {
    auto* card = page->findChild<QWidget*>(cardName);
    ASSERT_NE(card, nullptr);
    EXPECT_LE(card->width(), 520);
    EXPECT_GT(card->width(), 300);
    EXPECT_TRUE(page->rect().contains(QRect(card->mapTo(page, QPoint(0, 0)), card->size())));
    for (auto* label : card->findChildren<QLabel*>()) {
        if (!label->wordWrap() || label->text().isEmpty()) continue;
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
}

TEST_F(PublicPageSettingsPageTest, TheLocalNoticeShowsItsWholeTextInEnglishAndArabic) {
    config->setMode(AppMode::Local);
    for (const char* language : {"en", "ar"}) {
        LocalizationScope::setLanguage(language);
        open();
        page->resize(1440, 900);
        testing::processEventsFor(50);
        ASSERT_TRUE(page->showsCloudGate());
        expectWholeNoticeText(page.get(), QStringLiteral("public-page-cloud-gate"));
        page.reset();
    }
    LocalizationScope::setLanguage("en");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
