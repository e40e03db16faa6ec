#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "features/circulation_manager/local_desk_fixture.h"
#include "features/settings/presentation/notifications/notification_management_page.h"
#include "support/stub_library_service.h"

namespace shelvora::testing {

// The desk's local store, with the communication centre opened over the real local service.
class NotificationRoadFixture : public LocalDeskFixture {
protected:
    void TearDown() override {
        notificationsPage.reset();
        LocalDeskFixture::TearDown();
    }

    void openCommunicationCentre(NotificationSenderSettings settings = {}) {
        auto library = std::make_shared<StubLibraryService>();
        library->tenants = {Tenant{kTenant, "Riverside", std::nullopt}};
        notifications = std::make_shared<SqliteNotificationManagementService>(store(), std::move(settings));
        NotificationManagementPageOptions options;
        options.library = [library] { return library; };
        options.notifications = [this] { return notifications; };
        notificationsPage = std::make_unique<NotificationManagementPage>(*config, std::move(options));
        notificationsPage->resize(1280, 900);
        notificationsPage->show();
        waitLoaded();
    }

    void waitLoaded() {
        ASSERT_TRUE(processEventsUntil([&] { return !notificationsPage->isLoading(); }));
        ASSERT_TRUE(notificationsPage->showsSections());
    }

    std::shared_ptr<SqliteNotificationManagementService> notifications;
    std::unique_ptr<NotificationManagementPage> notificationsPage;
};

}  // namespace shelvora::testing
