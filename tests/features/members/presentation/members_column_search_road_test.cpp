#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <set>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_library_service.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "features/members/presentation/members_page.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;

// A librarian's road over the real local store: the members page, the Name column chosen for
// the search, "ara" typed and sent, and the table showing the members whose name holds it (one
// whose e-mail holds it is left out).
class MembersColumnSearchRoad : public testing::MemberStoreTest {
protected:
    void SetUp() override {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kOrg));
        config->setActiveLibraryId(std::string("lib-1"));
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = "admin";
        user.email = "admin@example.org";
        config->setSessionUser(user);
    }
    void TearDown() override {
        membersPage.reset();
        QThreadPool::globalInstance()->waitForDone();
        testing::processEventsFor(20);
        config.reset();
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<SqliteLibraryService> library = std::make_shared<SqliteLibraryService>(store());
    std::shared_ptr<SqliteMemberService> members = std::make_shared<SqliteMemberService>(
        store(), std::make_shared<UnavailableNotificationManagementService>(),
        std::make_shared<ManualBackgroundExecutor>());
    std::unique_ptr<MembersPage> membersPage;
};

}  // namespace

TEST_F(MembersColumnSearchRoad, TheNameColumnSearchShowsTheMembersWhoseNameHoldsTheText) {
    create(memberPayload("Sara Barakat", "sara@example.org", "R-1"));
    create(memberPayload("Farah Khan", "farah@example.org", "R-2"));
    create(memberPayload("John Smith", "clara@example.org", "R-3"));
    create(memberPayload("Nadia Islam", "nadia@example.org", "R-4"));

    MembersPageServices services;
    services.members = [this] { return members; };
    services.library = [this] { return library; };
    membersPage = std::make_unique<MembersPage>(*config, [] {}, services);
    membersPage->resize(1280, 820);
    membersPage->show();
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading() && membersPage->members().size() == 4; },
                                   20000));

    QComboBox* field = membersPage->searchFieldBox();
    const int nameColumn = field->findData("full_name");
    ASSERT_GE(nameColumn, 0);
    field->setCurrentIndex(nameColumn);
    QTest::keyClicks(membersPage->searchBox(), "ara");
    QTest::keyClick(membersPage->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !membersPage->isReloading() && membersPage->members().size() == 2; },
                                   20000))
        << membersPage->members().size();

    std::set<std::string> names;
    for (const Member& member : membersPage->members()) names.insert(member.fullName);
    EXPECT_EQ(names, (std::set<std::string>{"Sara Barakat", "Farah Khan"}));
    EXPECT_EQ(membersPage->total(), 2);
    const QAbstractItemModel* rows = membersPage->table()->model();
    ASSERT_EQ(rows->rowCount(), 2);
    std::set<std::string> shown;
    for (int row = 0; row < rows->rowCount(); ++row) {
        for (int column = 0; column < rows->columnCount(); ++column) {
            const std::string text = rows->index(row, column).data().toString().toStdString();
            if (text == "Sara Barakat" || text == "Farah Khan") shown.insert(text);
        }
    }
    EXPECT_EQ(shown, names);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
