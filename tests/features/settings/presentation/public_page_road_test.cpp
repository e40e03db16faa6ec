#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/services/implementations/cloud/cloud_public_page_service.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/screen_stack.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/settings/presentation/public_page/public_page_settings_page.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// A librarian's road in cloud mode: the dashboard opens the Public Page entry, the heading is
// edited, the draft saved and published, and the header shows the new revision.
class PublicPageRoad : public testing::UiStateFixture {
protected:
    void TearDown() override {
        stack.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
        UiStateFixture::TearDown();
    }
    testing::IsolatedDataFolder data;
    testing::AppConfigFakes fakes;
    testing::FakeCloudApi api;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<ScreenStack> stack;
};

}  // namespace

TEST_F(PublicPageRoad, TheHeadingIsSavedAndPublishedFromTheDashboard) {
    config = std::make_unique<AppConfig>(fakes.dependencies());
    config->initialize();
    config->setMode(AppMode::Cloud);
    config->setTenantId(std::string("t1"));
    config->setSessionUser({.userId = "1", .name = "Rahim Uddin", .role = "admin"});
    api.signIn();
    api.server.on("GET", "/public-page",
                  testing::FakeHttpResponse{.body = R"({"public_page":{"revision":2,"draft":{"hero":{"heading":"Hi"}}}})"});
    api.server.on("PUT", "/public-page/draft", [](const testing::FakeHttpRequest& request) {
        const auto sent = nlohmann::ordered_json::parse(request.body);
        return testing::FakeHttpResponse{
            .body = nlohmann::ordered_json{{"public_page", {{"revision", 2}, {"draft", sent["content"]}}}}.dump()};
    });
    api.server.on("POST", "/public-page/publish", [](const testing::FakeHttpRequest& request) {
        const auto sent = nlohmann::ordered_json::parse(request.body);
        return testing::FakeHttpResponse{
            .body = nlohmann::ordered_json{{"public_page", {{"revision", 3}, {"draft", sent["content"]}}}}.dump()};
    });
    auto library = std::make_shared<testing::StubLibraryService>();
    library->tenants = {{"t1", "City Library", std::nullopt}};
    auto pages = std::make_shared<CloudPublicPageService>(api.client());
    DashboardScreenOptions options;
    options.library = [library] { return library; };
    options.session = [] { return std::shared_ptr<CloudSessionService>(); };
    options.publicPage = [pages] { return pages; };
    stack = std::make_unique<ScreenStack>();
    stack->setRoute(QString::fromLatin1(AppRoutes::dashboard),
                    [this, options]() -> QWidget* { return new DashboardScreen(*config, options); });
    stack->resize(1280, 800);
    stack->show();
    auto* dashboard = qobject_cast<DashboardScreen*>(stack->showRoute(QString::fromLatin1(AppRoutes::dashboard)));
    ASSERT_NE(dashboard, nullptr);
    dashboard->openWorkspacePage(NavigationTarget{.page = "PublicPageSettingsPage"}, QStringLiteral("Public Page"));
    auto* page = dashboard->findChild<PublicPageSettingsPage*>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
    ASSERT_EQ(page->revisionText(), "Revision 2");

    page->headingInput()->setFocus();
    page->headingInput()->selectAll();
    QTest::keyClicks(page->headingInput(), "Welcome to the City Library");
    ASSERT_TRUE(page->saveDraftButton()->isEnabled());
    QTest::mouseClick(page->saveDraftButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !page->isBusy() && !page->saveDraftButton()->isEnabled(); }));
    EXPECT_TRUE(page->errorText().isEmpty()) << page->errorText().toStdString();
    QTest::mouseClick(page->publishButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return page->revisionText() == "Revision 3"; }));
    EXPECT_EQ(page->headingInput()->text(), "Welcome to the City Library");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
