#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/utils/background_executor.h"
#include "core/utils/date_formatter.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_member_card.h"
#include "features/circulation_manager/presentation/desk_member_renewal_dialog.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

class SilentDeskSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override {}
};

// The desk over the local services and a real store: a member whose membership ran out is
// scanned, renewed in the dialog, and the card shows the new expiry.
class CirculationDeskLocalTest : public testing::MemberStoreTest {
protected:
    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<CirculationManagerPage> page;
};

}  // namespace

TEST_F(CirculationDeskLocalTest, AnExpiredMembersCardIsRenewedAtTheDesk) {
    signInOrgAdmin();
    auto executor = std::make_shared<ManualBackgroundExecutor>();
    auto members = std::make_shared<SqliteMemberService>(store(), std::make_shared<UnavailableNotificationManagementService>(),
                                                         executor);
    const std::string memberId = create(memberPayload("Old Reader", "old@example.org", "CARD-7001"))["id"];
    const std::string firstExpiry = members->getMember(kOrg, memberId).membershipExpiryDate.value_or("");
    ASSERT_FALSE(firstExpiry.empty());
    auto circulation = std::make_shared<SqliteCirculationService>(
        store(), std::make_shared<SqliteNotificationManagementService>(store(), NotificationSenderSettings{}), executor,
        nullptr);

    config = std::make_unique<AppConfig>(fakes.dependencies());
    config->initialize();
    config->setTenantId(std::string(kOrg));
    config->setActiveLibraryId(std::string("lib-1"));
    CirculationManagerPage::Options options;
    options.circulation = [circulation] { return circulation; };
    options.members = [members] { return members; };
    options.sounds = std::make_shared<SilentDeskSounds>();
    page = std::make_unique<CirculationManagerPage>(*config, "desk", std::move(options));
    page->resize(1280, 900);
    page->show();

    QLineEdit* field = page->memberBox()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("CARD-7001"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->renewalDialog() && page->renewalDialog()->isVisible(); }))
        << page->memberBox()->message().toStdString();
    page->renewalDialog()->renewButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->renewalDialog(); }))
        << page->feedbackMessage().toStdString();
    const std::string renewedExpiry = (*page->selectedMember())["membershipExpiryDate"].get<std::string>();
    EXPECT_GT(renewedExpiry, firstExpiry);
    EXPECT_EQ(members->getMember(kOrg, memberId).membershipExpiryDate, renewedExpiry);
    const QString shown = QString::fromStdString(DateFormatter::formatDateOnly(renewedExpiry, config->dateTimeFormat()));
    bool onCard = false;
    for (auto* label : page->memberCard()->findChildren<QLabel*>(QStringLiteral("desk-member-fact-value"))) {
        onCard = onCard || label->text() == shown;
    }
    EXPECT_TRUE(onCard) << shown.toStdString();
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
