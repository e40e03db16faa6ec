#include <QApplication>
#include <QCheckBox>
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
#include "core/services/user_preference_backend.h"
#include "core/widgets/app_routes.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/screen_stack.h"
#include "core/widgets/snack_bar.h"
#include "features/acquisition_manager/presentation/acquisition_date_field.h"
#include "features/acquisition_manager/presentation/acquisition_editor.h"
#include "features/acquisition_manager/presentation/acquisition_page.h"
#include "features/acquisition_manager/presentation/acquisition_record_picker.h"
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

// A librarian in local mode opens Acquisition Manager from the dashboard, adds a vendor, lets
// requesters approve their own requests, raises a purchase request, approves it, orders it from
// the vendor chosen in the picker, issues the order and receives part of it.
class AcquisitionRoad : public LocalDashboardRoad {
protected:
    void SetUp() override {
        store = &localRoadStore([](SqliteDatabase& opened) { opened.collectionItems().schema().ensureTables(); });
        openDashboard({});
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
    void tab(const char* name) {
        page->selectTab(QString::fromLatin1(name));
        settle();
    }

    SqliteDatabase* store = nullptr;
    AcquisitionManagerPage* page = nullptr;
};

}  // namespace

TEST_F(AcquisitionRoad, AddAVendorRequestOrderIssueAndReceive) {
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

    // Requesters may approve their own requests; orders without a budget only warn.
    tab("settings");
    inEditor([&] { page->runAction("update", page->rows().front()); },
             [](AcquisitionEditor& editor) {
                 qobject_cast<QCheckBox*>(editor.field("allow_self_approval"))->click();
                 editor.setValue("budget_policy", "advisory");
             });
    EXPECT_EQ(count("SELECT allow_self_approval FROM acquisition_settings WHERE library_id = 'L1'"), 1);

    tab("requests");
    inEditor([&] { page->addButton()->click(); },
             [](AcquisitionEditor& editor) {
                 typeInto(editor, "title", "New atlases");
                 typeDate(editor, "document_date", "05/03/2026");
                 typeInto(editor, "lines.0.title", "Atlas of Bengal");
                 typeInto(editor, "lines.0.quantity", "3");
                 typeInto(editor, "lines.0.unit_amount_minor", "19.99");
             });
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().status(), "draft");
    EXPECT_EQ(page->rows().front().values()["total_minor"], 5997);

    rowAction("submit");
    EXPECT_EQ(page->rows().front().status(), "submitted");
    rowAction("approve");
    EXPECT_EQ(page->rows().front().status(), "approved");
    // The vendor comes from the picker, which answers once its list has loaded.
    rowAction(
        "order",
        [](AcquisitionEditor& editor) {
            editor.choose("vendor_id", "vendors");
            typeDate(editor, "document_date", "06/03/2026");
        },
        {[](QWidget* widget) {
            auto* picker = qobject_cast<AcquisitionRecordPicker*>(widget);
            if (!picker || picker->isLoading() || picker->records().empty()) return false;
            QMetaObject::invokeMethod(picker, [picker] { picker->choose(0); }, Qt::QueuedConnection);
            return true;
        }});
    EXPECT_EQ(page->rows().front().status(), "ordered");
    EXPECT_EQ(count("SELECT COUNT(*) FROM acquisition_documents WHERE kind = 'order'"), 1);

    tab("orders");
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().status(), "draft");
    rowAction("issue");
    EXPECT_EQ(page->rows().front().status(), "issued");
    const SnackBar* bar = SnackBar::current(page);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Action completed. This order has a budget warning. Review the available budget before continuing.");

    rowAction("receive", [](AcquisitionEditor& editor) {
        typeDate(editor, "received_date", "07/03/2026");
        typeInto(editor, "lines.0.accepted_quantity", "2");
    });
    EXPECT_EQ(page->rows().front().status(), "partially_received");
    tab("receipts");
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(count("SELECT COALESCE(SUM(accepted_quantity), 0) FROM acquisition_receipt_lines WHERE receipt_id = '" +
                    page->rows().front().id() + "'"),
              2);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
