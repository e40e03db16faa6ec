#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/table_action_menu.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/interlibrary_loans/presentation/ill_dialogs.h"
#include "features/interlibrary_loans/presentation/ill_page.h"
#include "support/app_config_fakes.h"
#include "support/fake_cloud_api.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/circulation_service.h"
#include "support/local_dashboard_road.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

SqliteDatabase& illRoadStore() {
    return localRoadStore([](SqliteDatabase& opened) { opened.collectionItems().schema().ensureTables(); });
}

// A librarian in local mode opens Interlibrary Loans from the dashboard and walks one borrowing
// from request to completion, lending the copy to a member on the way, then charges a fee and
// records its payment.
class IllRoad : public LocalApplicationRoad {
protected:
    void SetUp() override {
        store = &illRoadStore();
        openDashboard({.sessionUserId = "local-admin", .loginKey = "rahim@city-lib.org"});
    }
    void settle() {
        settleRoad([&] { return !page->isLoading() && !page->isBusy(); });
    }
    long long count(const std::string& sql) { return storeNumber(*store, sql); }
    std::string text(const std::string& sql) { return storeText(*store, sql); }
    // Runs the row menu's entry with this label on the first row, answering its dialog with `fill`.
    void runRowAction(const QString& label, std::function<void(IllActionDialog&)> fill = {}) {
        ASSERT_FALSE(page->items().empty());
        DialogAnswers answers;
        answers.then([fill](QWidget* widget) {
            auto* dialog = qobject_cast<IllActionDialog*>(widget);
            if (!dialog) return false;
            if (fill) fill(*dialog);
            QMetaObject::invokeMethod(dialog->findChild<QPushButton*>(QStringLiteral("ill-dialog-confirm")), "click",
                                      Qt::QueuedConnection);
            return true;
        });
        const auto actions = presentTableActions(page->rowActions(page->items().front()));
        const auto found = std::find_if(actions.begin(), actions.end(), [&](const TableActionItem& a) { return a.label == label; });
        ASSERT_NE(found, actions.end()) << label.toStdString();
        found->onSelected();
        EXPECT_TRUE(answers.done()) << label.toStdString();
        settle();
        EXPECT_TRUE(page->errorText().isEmpty());
    }
    // Types `query` into a lookup of the create dialog, searches, and clicks the first result.
    static void pickFirstFound(IllCreateDialog& dialog, const std::string& key, const QString& query) {
        dialog.textField(key)->setText(query);
        dialog.findChild<QToolButton*>(QString::fromStdString("ill-create-" + key + "-search"))->click();
        auto* results = dialog.findChild<QListWidget*>(QString::fromStdString("ill-create-" + key + "-results"));
        ASSERT_TRUE(processEventsUntil([&] { return results->count() > 0; })) << key;
        Q_EMIT results->itemClicked(results->item(0));
    }
    static void typeDate(IllActionDialog& dialog, const std::string& key, const QString& date) {
        static_cast<IllDateField*>(dialog.field(key))->box()->setText(date);
    }
    // "Add" with the create dialog filled by `fill`.
    void add(std::function<void(IllCreateDialog&)> fill) {
        DialogAnswers answers;
        answers.then([fill](QWidget* widget) {
            auto* dialog = qobject_cast<IllCreateDialog*>(widget);
            if (!dialog) return false;
            fill(*dialog);
            QMetaObject::invokeMethod(dialog->findChild<QPushButton*>(QStringLiteral("ill-dialog-confirm")), "click",
                                      Qt::QueuedConnection);
            return true;
        });
        page->addButton()->click();
        processEventsUntil([&] { return answers.done(); });
        EXPECT_TRUE(answers.done());
        settle();
    }

    // What the circulation desk's return lookup finds for the text: copies out on loan.
    std::vector<Json> deskReturnLookup(const std::string& text) {
        auto* services = dynamic_cast<ServiceBackendManager*>(&config->backendManager());
        EXPECT_NE(services, nullptr);
        if (!services) return {};
        return services->circulation()->lookupCopies("local-organization", text, "L1", "return");
    }

    SqliteDatabase* store = nullptr;
    InterlibraryLoansPage* page = nullptr;
};

}  // namespace

TEST_F(IllRoad, BorrowLendToAMemberCompleteAndPayAFee) {
    Json book{{"tenant_id", "local-organization"},
              {"libraryIds", Json::array({"L1"})},
              {"materialTypeKey", "book"},
              {"materialTypeName", "Book"},
              {"dataFields", {{"basic", {{"title", "Atlas of Bengal"}, {"author", "R. Sen"}}}}},
              {"copyRows", Json::array({Json{{"accessionNumber", "ILL-7"}, {"status", "Available"}}})}};
    CollectionItemRepository(CollectionRepositoryBackend::forAppConfig(*config, nullptr)).create(book);
    const std::string copyId = text("SELECT id FROM copies WHERE accession_number = 'ILL-7'");
    ASSERT_FALSE(copyId.empty());
    store->withConnection([](sqlite::Connection& db) {
        db.execute("INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, status, "
                   "created_at, updated_at) VALUES ('m-ill', 'local-organization', 'user-m-ill', 'type-1', '', "
                   "'Nadia Islam', 'active', 'x', 'x')");
        db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) VALUES ('m-ill-L1', "
                   "'local-organization', 'm-ill', 'L1')");
        db.execute("INSERT OR IGNORE INTO organization_calendar_settings (tenant_id, weekly_holidays_json, "
                   "extend_due_date, created_at, updated_at) VALUES ('local-organization', '[]', 1, 'x', 'x')");
    });

    dashboard->openWorkspacePage(NavigationTarget{.page = "InterlibraryLoansPage", .view = "borrowing", .sections = {}},
                                 QStringLiteral("Interlibrary Loans"));
    page = qobject_cast<InterlibraryLoansPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle();
    EXPECT_EQ(page->section(), "borrowing");

    // A partner library.
    page->selectSection("partners");
    settle();
    add([](IllCreateDialog& dialog) {
        dialog.textField("name")->setText("Dhaka University Library");
        dialog.textField("code")->setText("DUL");
    });
    ASSERT_EQ(page->items().size(), 1u);
    page->loadPartners();
    settle();
    ASSERT_EQ(page->partners().size(), 1u);
    const std::string partnerId = page->partners().front().id();

    // A borrowing request for the catalogued copy and the member.
    page->selectSection("borrowing");
    settle();
    add([&](IllCreateDialog& dialog) {
        dialog.choiceField("partner_id")->setValue(partnerId);
        pickFirstFound(dialog, "copy_id", QStringLiteral("ILL-7"));
        EXPECT_EQ(dialog.textField("copy_id")->text(), QStringLiteral("Atlas of Bengal · ILL-7"));
        pickFirstFound(dialog, "member_id", QStringLiteral("Nadia"));
        EXPECT_EQ(dialog.textField("member_id")->text(), QStringLiteral("Nadia Islam"));
    });
    ASSERT_EQ(page->items().size(), 1u);
    EXPECT_EQ(page->items().front().data()["copy_id"], copyId);
    EXPECT_EQ(page->items().front().data()["member_id"], "m-ill");
    // The copy's catalogue record goes with it.
    EXPECT_EQ(page->items().front().data()["catalog_id"],
              text("SELECT lc.catalog_id FROM copies cp JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
                   "WHERE cp.id = '" + copyId + "'"));
    EXPECT_EQ(page->items().front().status(), "draft");

    runRowAction("Submit request");
    runRowAction("Approve", [](IllActionDialog& dialog) { typeDate(dialog, "due_date", "20/01/2027"); });
    EXPECT_EQ(page->items().front().data()["due_date"], "2027-01-20");
    runRowAction("Await shipment");
    runRowAction("Mark shipped");
    runRowAction("Mark received");
    EXPECT_EQ(page->items().front().status(), "received");

    // Issued to the member: the circulation desk's return lookup finds the copy out with her.
    runRowAction("Issue to member");
    EXPECT_EQ(page->items().front().status(), "issued_to_member");
    const std::vector<Json> onLoan = deskReturnLookup("ILL-7");
    ASSERT_EQ(onLoan.size(), 1u);
    EXPECT_EQ(onLoan.front()["copyId"], copyId);
    EXPECT_EQ(onLoan.front()["borrowerMemberId"], "m-ill");
    runRowAction("Member returned");
    EXPECT_TRUE(deskReturnLookup("ILL-7").empty());
    runRowAction("Complete");
    EXPECT_EQ(page->items().front().status(), "completed");
    const std::string requestId = page->items().front().id();

    // A postage fee, paid: the ledger holds the expense.
    page->selectSection("fees");
    settle();
    add([&](IllCreateDialog& dialog) {
        dialog.choiceField("request_id")->setValue(requestId);
        dialog.textField("fee_type")->setText("postage");
        dialog.textField("amount_minor")->setText(" 2.50 ");  // typed as money
    });
    ASSERT_EQ(page->items().size(), 1u);
    EXPECT_EQ(page->items().front().status(), "unpaid");
    runRowAction("Record payment", [](IllActionDialog& dialog) {
        qobject_cast<QLineEdit*>(dialog.field("payment_reference"))->setText("PO-17");
    });
    EXPECT_EQ(page->items().front().status(), "paid");
    EXPECT_EQ(count("SELECT COUNT(*) FROM account_expenses WHERE amount_minor = 250"), 1);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
