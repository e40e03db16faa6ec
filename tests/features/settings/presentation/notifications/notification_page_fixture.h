#pragma once

#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/config/app_config.h"
#include "features/settings/presentation/notifications/fake_notification_management_service.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "support/app_config_fakes.h"
#include "support/stub_library_service.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// The communication centre over the fake service: local mode, organization "org-1", no active
// library, an administrator signed in; `open` shows the page and waits for its first load.
class NotificationPageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        // The settings outlive a test: start every one in local mode without an active library.
        config->setMode(AppMode::Local);
        config->setActiveLibraryId(std::nullopt);
        config->setTenantId(std::string("org-1"));
        library->tenants = {Tenant{"org-1", "Riverside", std::nullopt}};
        signIn("admin", {});
    }
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        processEventsFor(10);
        config.reset();
    }
    void signIn(const std::string& role, std::vector<std::string> permissions) {
        SessionUserUpdate user;
        user.userId = "staff-1";
        user.role = role;
        user.permissions = std::move(permissions);
        config->setSessionUser(user);
    }
    void open(int width = 1280) {
        NotificationManagementPageOptions options;
        options.library = [this] { return library; };
        options.notifications = [this] { return service; };
        page = std::make_unique<NotificationManagementPage>(*config, std::move(options));
        page->resize(width, 900);
        page->show();
        waitLoaded();
    }
    void waitLoaded() {
        ASSERT_TRUE(processEventsUntil([&] { return !page->isLoading(); }));
        processEventsFor(5);
    }

    AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<StubLibraryService> library = std::make_shared<StubLibraryService>();
    std::shared_ptr<FakeNotificationManagementService> service = std::make_shared<FakeNotificationManagementService>();
    std::unique_ptr<NotificationManagementPage> page;
};

}  // namespace shelvora::testing
