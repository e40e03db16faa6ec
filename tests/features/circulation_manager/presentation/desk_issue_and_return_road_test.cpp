#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_items/circulation_seed.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_queue_table.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "support/app_config_fakes.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class QuietRoadSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override {}
};

// The desk's main road over the real local store: a member and three copies are scanned, issued
// in one press, and one copy comes back on the return desk. The store's loans and events must
// match what the screen said.
class IssueAndReturnRoad : public testing::CirculationStoreTest {
protected:
    IssueAndReturnRoad() {
        exec("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Main', 'x')", {kLibrary, kTenant});
        addTitle("rec-1", "h-1");
        addTitle("rec-2", "h-2");
        addTitle("rec-3", "h-3");
        for (int i = 1; i <= 3; ++i) {
            CopySeed seed;
            seed.barcode = "B-00" + std::to_string(i);
            seed.accession = "ACC-" + std::to_string(i);
            addCopy("c-" + std::to_string(i), "h-" + std::to_string(i), kLibrary, seed);
        }
        addMember("m-1");
        exec("UPDATE members SET library_card_number = 'CARD-1' WHERE id = 'm-1'");
    }

    void TearDown() override {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        config.reset();
    }

    void scan(DeskLookupBox* box, const QString& code) {
        QLineEdit* field = box->field();
        field->setFocus();
        QTest::keyClicks(field, code);
        QTest::keyClick(field, Qt::Key_Return);
    }

    void openDesk() {
        executor = std::make_shared<ManualBackgroundExecutor>();
        service = std::make_shared<SqliteCirculationService>(
            store(), std::make_shared<SqliteNotificationManagementService>(store(), NotificationSenderSettings{}),
            executor, nullptr);
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(kTenant));
        config->setActiveLibraryId(std::string(kLibrary));
        SessionUserUpdate user;
        user.role = "admin";
        user.email = "desk@example.org";
        config->setSessionUser(user);
        CirculationManagerPage::Options options;
        auto circulation = service;
        options.circulation = [circulation] { return circulation; };
        options.sounds = std::make_shared<QuietRoadSounds>();
        page = std::make_unique<CirculationManagerPage>(*config, "desk", std::move(options));
        page->resize(1280, 900);
        page->show();
        ASSERT_TRUE(testing::processEventsUntil([&] { return page->preferencesLoaded(); }));
        // The road runs without the confirmation dialogs.
        for (const char* key : {"confirmBeforeIssue", "confirmBeforeReturn", "confirmBeforeRenew"}) page->updateSetting(key, false);
    }

    // The first column of the query's first row, as text.
    std::string textWhere(const std::string& sql) { return row(sql)->begin()->get<std::string>(); }

    int openLoans() { return countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL"); }

    testing::AppConfigFakes fakes;
    std::shared_ptr<ManualBackgroundExecutor> executor;
    std::shared_ptr<SqliteCirculationService> service;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<CirculationManagerPage> page;
};

}  // namespace

TEST_F(IssueAndReturnRoad, ThreeCopiesIssuedAndOneReturned) {
    openDesk();
    ASSERT_EQ(page->deskMode(), "issue");
    scan(page->memberBox(), QStringLiteral("CARD-1"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->selectedMember().has_value(); }))
        << page->memberBox()->message().toStdString();

    // Three scans in a row, each typed before the previous admission has answered.
    for (const char* code : {"B-001", "B-002", "B-003"}) scan(page->itemBox(), QString::fromLatin1(code));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 3 && !page->admitting(); }))
        << page->itemBox()->message().toStdString();
    EXPECT_EQ(page->deskQueue()[0]["copyId"], "c-1");
    EXPECT_EQ(page->deskQueue()[2]["copyId"], "c-3");
    EXPECT_EQ(page->queueTable()->rowCount(), 3);
    ASSERT_TRUE(page->actionButton()->isEnabled());
    EXPECT_EQ(page->actionButton()->text(), "Issue all");

    // Enter in the empty item box runs the desk's action.
    QTest::keyClick(page->itemBox()->field(), Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().empty() && !page->busy(); }))
        << page->feedbackMessage().toStdString();
    EXPECT_EQ(page->feedbackMessage(), "All selected items have been issued successfully.");
    EXPECT_FALSE(page->feedbackIsError());
    EXPECT_EQ(openLoans(), 3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions WHERE closed_at IS NULL AND "
                         "member_id = 'm-1' AND transaction_type = 'issue'"),
              3);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type = 'issue'"), 3);

    // The return desk: the scanned copy's borrower comes up with that loan ticked.
    page->changeDeskMode("return");
    scan(page->itemBox(), QStringLiteral("B-002"));
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->selectedMember().has_value() && !page->admitting(); }))
        << page->itemBox()->message().toStdString();
    ASSERT_EQ(page->deskQueue().size(), 3u);
    std::set<std::string> ticked;
    for (const Json& row : page->deskQueue()) {
        if (row.value("returnSelected", false)) ticked.insert(row.value("copyId", ""));
    }
    EXPECT_EQ(ticked, std::set<std::string>{"c-2"});
    EXPECT_EQ(page->actionButton()->text(), "Return selected");
    ASSERT_TRUE(page->actionButton()->isEnabled());
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil([&] { return !page->busy() && !page->feedbackMessage().isEmpty(); }));
    EXPECT_EQ(page->feedbackMessage(), "Item has been returned successfully.");
    EXPECT_FALSE(page->feedbackIsError());
    ASSERT_TRUE(testing::processEventsUntil([&] { return page->deskQueue().size() == 2; }));

    EXPECT_EQ(openLoans(), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_transactions t JOIN copies c ON c.id = t.copy_id "
                         "WHERE t.closed_at IS NULL AND c.id = 'c-2'"),
              0);
    // One return event, for the loan of the copy the screen returned.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events WHERE event_type LIKE 'return%'"), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events e JOIN circulation_transactions t ON "
                         "t.id = e.root_transaction_id WHERE e.event_type LIKE 'return%' AND t.copy_id = 'c-2'"),
              1);
    for (const Json& row : page->deskQueue()) EXPECT_NE(row.value("copyId", ""), "c-2");

    // The renewal desk: the scanned copy's loan comes up ticked among the member's two loans.
    const std::string dueBefore = textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND "
                                            "closed_at IS NULL");
    page->changeDeskMode("renew");
    scan(page->itemBox(), QStringLiteral("B-001"));
    ASSERT_TRUE(testing::processEventsUntil([&] {
        return page->renewEligibility().has_value() && page->deskQueue().size() == 2 && !page->admitting();
    })) << page->itemBox()->message().toStdString();
    ticked.clear();
    for (const Json& row : page->deskQueue()) {
        if (row.value("returnSelected", false)) ticked.insert(row.value("copyId", ""));
    }
    EXPECT_EQ(ticked, std::set<std::string>{"c-1"});
    ASSERT_TRUE(page->actionButton()->isEnabled());
    EXPECT_EQ(page->actionButton()->text(), "Renew selected");
    page->actionButton()->click();
    ASSERT_TRUE(testing::processEventsUntil(
        [&] { return !page->busy() && page->feedbackMessage() == "Item has been renewed successfully."; }))
        << page->feedbackMessage().toStdString();
    EXPECT_EQ(openLoans(), 2);
    const std::string dueAfter = textWhere("SELECT due_at FROM circulation_transactions WHERE copy_id = 'c-1' AND "
                                           "closed_at IS NULL");
    EXPECT_GT(dueAfter, dueBefore);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM circulation_events e JOIN circulation_transactions t ON "
                         "t.id = e.transaction_id WHERE e.event_type LIKE 'renew%' AND t.copy_id = 'c-1'"),
              1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
