#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/config/app_config.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "features/acquisition_manager/presentation/acquisition_date_field.h"
#include "features/acquisition_manager/presentation/acquisition_editor.h"
#include "features/acquisition_manager/presentation/acquisition_page.h"
#include "features/acquisition_manager/presentation/acquisition_record_picker.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_dialog.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/copies/collection_copies_dialog.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "support/app_config_fakes.h"
#include "support/local_dashboard_road.h"
#include "support/stub_auth_service.h"
#include "support/stub_library_service.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A librarian in local mode opens Acquisition Manager from the dashboard, adds a vendor and a
// budget and raises a purchase request that a second staff member approves; the order is issued
// and received in full, one line's copies are catalogued, and the supplier's bill is recorded and
// printed. The collections page then finds the new record.
class AcquisitionRoad : public LocalApplicationRoad {
protected:
    void SetUp() override {
        store = &localRoadStore([](SqliteDatabase& opened) { opened.collectionItems().schema().ensureTables(); });
        options.printer = printer;
        openDashboard({});
    }
    void TearDown() override {
        LocalApplicationRoad::TearDown();
        // The store is the process's: the next road starts with the first librarian again.
        store->setCurrentActorContext(true, {}, std::string("local-admin"));
    }
    void settle() {
        // A tab's load starts after the current frame.
        processEventsFor(30);
        settleRoad([&] { return !page->isLoading() && !page->isBusy(); });
    }
    long long count(const std::string& sql) { return storeNumber(*store, sql); }
    static void typeInto(AcquisitionEditor& editor, const QString& key, const QString& value) {
        auto* field = qobject_cast<QLineEdit*>(editor.field(key));
        ASSERT_NE(field, nullptr) << key.toStdString();
        field->selectAll();
        QTest::keyClicks(field, value);
    }
    static void typeDate(AcquisitionEditor& editor, const char* key, const QString& date) {
        auto* field = editor.findChild<AcquisitionDateField*>(QString::fromLatin1(key));
        ASSERT_NE(field, nullptr) << key;
        QTest::keyClicks(field->textField(), date);
    }
    // Answers the editor the page opens with `fill`, then saves it; `more` answers the dialogs
    // the filling opens.
    void inEditor(const std::function<void()>& open, std::function<void(AcquisitionEditor&)> fill,
                  std::vector<DialogAnswers::Step> more = {}) {
        DialogAnswers answers;
        answers.then([fill](QWidget* widget) {
            auto* editor = qobject_cast<AcquisitionEditor*>(widget);
            if (!editor) return false;
            // The fill may open a picker; the save follows once it has answered.
            QTimer::singleShot(0, editor, [editor, fill] {
                fill(*editor);
                QPointer<AcquisitionEditor> guard(editor);
                QTimer::singleShot(0, editor, [guard] {
                    if (guard) guard->saveButton()->click();
                });
            });
            return true;
        });
        for (auto& step : more) answers.then(std::move(step));
        open();
        processEventsUntil([&] { return answers.done(); });
        EXPECT_TRUE(answers.done());
        settle();
    }
    // Runs the first row's action, answering its editor.
    void rowAction(const std::string& action, std::function<void(AcquisitionEditor&)> fill = [](AcquisitionEditor&) {},
                   std::vector<DialogAnswers::Step> more = {}) {
        ASSERT_FALSE(page->rows().empty()) << action;
        const AcquisitionItem row = page->rows().front();
        ASSERT_TRUE(page->offersAction(action)) << action;
        inEditor([&] { page->runAction(action, row); }, std::move(fill), std::move(more));
    }
    // Answers a record picker with its first record once its list has loaded.
    static DialogAnswers::Step pickFirstRecord() {
        return [](QWidget* widget) {
            auto* picker = qobject_cast<AcquisitionRecordPicker*>(widget);
            if (!picker || picker->isLoading() || picker->records().empty()) return false;
            QMetaObject::invokeMethod(picker, [picker] { picker->choose(0); }, Qt::QueuedConnection);
            return true;
        };
    }
    void tab(const char* name) {
        page->selectTab(QString::fromLatin1(name));
        settle();
    }

    SqliteDatabase* store = nullptr;
    AcquisitionManagerPage* page = nullptr;
    std::shared_ptr<RecordingDocumentPrinter> printer = std::make_shared<RecordingDocumentPrinter>();
};

}  // namespace

TEST_F(AcquisitionRoad, BudgetRequestApprovalOrderReceiptHandoffAndBill) {
    dashboard->openWorkspacePage(NavigationTarget{.page = "AcquisitionManagerPage", .view = "vendors", .sections = {}},
                                 QStringLiteral("Acquisition Manager"));
    page = qobject_cast<AcquisitionManagerPage*>(dashboard->currentPage());
    ASSERT_NE(page, nullptr);
    settle();
    ASSERT_TRUE(page->addButton()->isVisible());

    inEditor([&] { page->addButton()->click(); },
             [](AcquisitionEditor& editor) {
                 typeInto(editor, "name", "Book House");
                 typeInto(editor, "email", "orders@bookhouse.test");
             });
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().title(), "Book House");

    tab("budgets");
    inEditor([&] { page->addButton()->click(); },
             [](AcquisitionEditor& editor) {
                 typeInto(editor, "name", "Atlases 2026");
                 typeDate(editor, "period_start", "01/01/2026");
                 typeDate(editor, "period_end", "31/12/2026");
                 typeInto(editor, "allocated_minor", "500.00");
             });
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().values()["allocated_minor"], 50000);

    // A request of two lines, raised by the signed-in librarian.
    tab("requests");
    inEditor([&] { page->addButton()->click(); },
             [](AcquisitionEditor& editor) {
                 typeInto(editor, "title", "New atlases");
                 typeDate(editor, "document_date", "05/03/2026");
                 typeInto(editor, "lines.0.title", "Atlas of Bengal");
                 typeInto(editor, "lines.0.quantity", "3");
                 typeInto(editor, "lines.0.unit_amount_minor", "19.99");
                 editor.findChild<QPushButton*>(QStringLiteral("acquisition-add-line"))->click();
                 typeInto(editor, "lines.1.title", "Rivers of Bangladesh");
                 typeInto(editor, "lines.1.quantity", "2");
                 typeInto(editor, "lines.1.unit_amount_minor", "25.00");
             });
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().status(), "draft");
    EXPECT_EQ(page->rows().front().values()["total_minor"], 10997);
    rowAction("submit");
    EXPECT_EQ(page->rows().front().status(), "submitted");

    // A second staff member signs in and approves it: the store acts for her, as a sign-in makes
    // it, and the page follows the new acting user.
    store->setCurrentActorContext(true, {}, std::string("local-staff-2"));
    config->setSessionUser({.userId = "local-staff-2", .name = "Farida Khan", .email = "farida@city-lib.org", .role = "admin"});
    settle();
    // The new scope empties the list and loads it again on the next pass; on a busy machine the
    // settle above can fall between the two.
    ASSERT_TRUE(processEventsUntil([&] { return page->rows().size() == 1 && !page->isLoading() && !page->isBusy(); }));
    rowAction("approve");
    EXPECT_EQ(page->rows().front().status(), "approved");
    EXPECT_EQ(storeText(*store, "SELECT actor_id FROM acquisition_events WHERE action = 'approve'"), "local-staff-2");
    EXPECT_EQ(storeText(*store, "SELECT created_by FROM acquisition_documents WHERE kind = 'request'"), "local-admin");

    // Ordered from the vendor against the budget, both chosen in their pickers.
    rowAction(
        "order",
        [](AcquisitionEditor& editor) {
            editor.choose("vendor_id", "vendors");
            editor.choose("budget_id", "budgets");
            typeDate(editor, "document_date", "06/03/2026");
        },
        {pickFirstRecord(), pickFirstRecord()});
    EXPECT_EQ(page->rows().front().status(), "ordered");

    tab("orders");
    ASSERT_EQ(page->rows().size(), 1u);
    rowAction("issue");
    EXPECT_EQ(page->rows().front().status(), "issued");
    EXPECT_EQ(count("SELECT committed_minor FROM acquisition_budgets"), 10997);

    // Every copy arrives.
    rowAction("receive", [](AcquisitionEditor& editor) {
        typeDate(editor, "received_date", "07/03/2026");
        typeInto(editor, "lines.0.accepted_quantity", "3");
        typeInto(editor, "lines.1.accepted_quantity", "2");
    });
    EXPECT_EQ(page->rows().front().status(), "received");

    // The first line's three copies go to a new catalogue record, described in the catalogue
    // editor and numbered in the copies dialog.
    tab("receipts");
    ASSERT_EQ(page->rows().size(), 1u);
    {
        DialogAnswers answers;
        answers.then([](QWidget* widget) {
            auto* editor = qobject_cast<AcquisitionEditor*>(widget);
            if (!editor) return false;
            auto* create = editor->findChild<QPushButton*>(QStringLiteral("acquisition-create-catalog"));
            if (!create) return false;
            QMetaObject::invokeMethod(create, "click", Qt::QueuedConnection);
            return true;
        });
        answers.then([](QWidget* widget) {
            auto* dialog = qobject_cast<CatalogEditDialog*>(widget);
            if (!dialog) return false;
            dialog->updateField(QStringLiteral("basic"), QStringLiteral("title"), "Atlas of Bengal");
            QMetaObject::invokeMethod(dialog->saveButton(), "click", Qt::QueuedConnection);
            return true;
        });
        answers.then([](QWidget* widget) {
            auto* dialog = qobject_cast<CollectionCopiesDialog*>(widget);
            if (!dialog || dialog->busy()) return false;
            for (std::size_t i = 0; i < 3; ++i) {
                dialog->changeCell(i, "accessionNumber", "ACQ-" + std::to_string(i + 1));
                dialog->changeCell(i, "shelfLocation", "Atlas shelf");
            }
            QMetaObject::invokeMethod(dialog, [dialog] { dialog->save(); }, Qt::QueuedConnection);
            return true;
        });
        answers.then([](QWidget* widget) {
            auto* editor = qobject_cast<AcquisitionEditor*>(widget);
            if (!editor || editor->isSaving() || !editor->handoffRow()) return false;
            QMetaObject::invokeMethod(editor->saveButton(), "click", Qt::QueuedConnection);
            return true;
        });
        ASSERT_TRUE(page->offersAction("handoff"));
        page->runAction("handoff", page->rows().front());
        processEventsUntil([&] { return answers.done(); });
        EXPECT_TRUE(answers.done());
        settle();
    }
    EXPECT_EQ(count("SELECT COALESCE(SUM(handed_off_quantity), 0) FROM acquisition_receipt_lines"), 3);

    // The supplier's bill for the order, printed.
    tab("bills");
    inEditor([&] { page->addButton()->click(); },
             [](AcquisitionEditor& editor) {
                 editor.choose("order_id", "orders");
                 typeInto(editor, "number", "INV-88");
                 typeDate(editor, "document_date", "08/03/2026");
                 typeInto(editor, "amount_minor", "109.97");
             },
             {pickFirstRecord()});
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().values()["total_minor"], 10997);
    rowAction("record");
    EXPECT_EQ(page->rows().front().status(), "recorded");
    ASSERT_TRUE(page->offersAction("print"));
    page->runAction("print", page->rows().front());
    settle();
    ASSERT_TRUE(testing::processEventsUntil([&] { return printer->dialogJobs.size() == 1u; }));
    EXPECT_TRUE(printer->dialogJobs.front().pdf.startsWith("%PDF"));

    // The budget holds the received value, nothing committed.
    tab("budgets");
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().values()["received_minor"], 10997);
    EXPECT_EQ(page->rows().front().values()["committed_minor"], 0);

    // The collections page finds the new record with its three copies.
    dashboard->openWorkspacePage(NavigationTarget{.page = "CollectionsPage", .view = {}, .sections = {}},
                                 QStringLiteral("Collections"));
    auto* collections = qobject_cast<CollectionsPage*>(dashboard->currentPage());
    ASSERT_NE(collections, nullptr);
    processEventsFor(30);
    settleRoad([&] { return !collections->items().loading(); });
    collections->searchBox()->setText(QStringLiteral("Atlas of Bengal"));
    collections->submitSearch();
    processEventsFor(30);
    settleRoad([&] { return !collections->items().loading(); });
    ASSERT_EQ(collections->items().rows().size(), 1u);
    EXPECT_EQ(collections->items().rows().front().title, "Atlas of Bengal");
    EXPECT_EQ(collections->items().rows().front().copies, 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM copies WHERE accession_number IN ('ACQ-1', 'ACQ-2', 'ACQ-3')"), 3);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
