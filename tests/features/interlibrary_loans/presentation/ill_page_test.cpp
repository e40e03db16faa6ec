#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QThreadPool>

#include <gtest/gtest.h>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/database/sqlite/modules/interlibrary_loans/ill_store_fixture.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/workspace_section_tabs.h"
#include "features/interlibrary_loans/domain/ill_page_rules.h"
#include "features/interlibrary_loans/presentation/ill_dialogs.h"
#include "features/interlibrary_loans/presentation/ill_page.h"
#include "features/interlibrary_loans/presentation/ill_settings_panel.h"
#include "support/app_config_fakes.h"
#include "support/language_walk.h"
#include "support/right_to_left_layout.h"
#include "support/screen_samples.h"
#include "support/test_environment.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The page over the real local store, signed in with library L1 active; the dialogs answer what
// the test queues and record what they were asked.
class IllPageTest : public testing::IllStoreTest {
protected:
    IllPageTest() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string("org-1"));
        config->setActiveLibraryId(std::string("L1"));
        signInAs("admin", {});
    }
    void signInAs(const std::string& role, std::vector<std::string> permissions) {
        SessionUserUpdate user;
        user.userId = "admin-uuid";
        user.role = role;
        user.permissions = std::move(permissions);
        user.libraryIds = {"L1"};
        config->setSessionUser(user);
    }
    InterlibraryLoansPage& open(const std::string& section = "borrowing") {
        InterlibraryLoansPageOptions options;
        options.makeHeader = [](QWidget* parent) { return new QWidget(parent); };
        options.backends.localDatabase = [this]() -> SqliteDatabase& { return store(); };
        options.askAction = [this](QWidget*, const std::string& resource, const std::string& action,
                                   const std::string&, IllSave save) -> std::optional<Json> {
            asked.push_back(resource + ":" + action);
            return answerWith(save);
        };
        options.askCreate = [this](QWidget*, const std::string& resource, const std::vector<IllItem>& partners,
                                   const std::vector<IllItem>&, const std::optional<Json>&,
                                   IllSave save) -> std::optional<Json> {
            asked.push_back("create:" + resource + ":" + std::to_string(partners.size()));
            return answerWith(save);
        };
        options.showDetail = [this](QWidget*, const std::string& resource, const Json& detail) {
            asked.push_back("detail:" + resource + ":" + detail.value("id", std::string()));
        };
        page = std::make_unique<InterlibraryLoansPage>(*config, section, std::move(options));
        page->resize(1100, 800);
        page->show();
        settle();
        return *page;
    }
    // The dialog's part: sends the next queued answer through the page's save and records the reply.
    std::optional<Json> answerWith(const IllSave& save) {
        if (answers.empty()) return std::nullopt;
        Json answer = answers.front();
        answers.erase(answers.begin());
        save(answer, [this](InPlaceSave::Answer reply) { replies.push_back(reply); });
        return answer;
    }
    // Until the page has been idle for 20 passes of the event loop in a row: a change reaches the
    // page through queued hops before its load starts, and a busy machine may stretch them.
    void settle() {
        int quiet = 0;
        testing::processEventsUntil([&] {
            const bool idle = !page->isLoading() && !page->isBusy() &&
                              QThreadPool::globalInstance()->activeThreadCount() == 0;
            quiet = idle ? quiet + 1 : 0;
            return quiet >= 20;
        });
    }
    std::vector<std::string> labels(const IllItem& item) {
        std::vector<std::string> out;
        for (const TableActionItem& action : presentTableActions(page->rowActions(item))) out.push_back(action.label.toStdString());
        return out;
    }
    const IllItem& row(const std::string& id) {
        for (const IllItem& item : page->items()) {
            if (item.id() == id) return item;
        }
        throw std::runtime_error("no row " + id);
    }

    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::unique_ptr<InterlibraryLoansPage> page;
    std::vector<std::string> asked;
    std::vector<Json> answers;
    std::vector<InPlaceSave::Answer> replies;
};

TEST_F(IllPageTest, ListsTheSectionAndASwitchClearsSearchAndRowsButKeepsTheOtherFilters) {
    const Json p = partner("P1");
    request("borrowing", p["id"].get<std::string>(), {{"item_title", "Atlas"}});
    addShelfCopy("free");
    request("lending", p["id"].get<std::string>(), {{"item_title", "Lent book"}, {"copy_id", "free"}});
    open();
    ASSERT_EQ(page->items().size(), 1u);
    EXPECT_EQ(page->total(), 1);
    EXPECT_EQ(page->partners().size(), 1u);
    EXPECT_EQ(page->partnerField()->items().size(), 2u);

    page->setStatusFilter("draft");
    page->setSort("status");
    page->searchBox()->setText("ILL-B");
    page->submitFilters();
    settle();
    EXPECT_EQ(page->items().size(), 1u);

    page->selectSection("lending");
    EXPECT_TRUE(page->items().empty());  // the old rows never show under the new title
    EXPECT_TRUE(page->searchBox()->text().isEmpty());
    settle();
    EXPECT_EQ(page->statusFilter(), "draft");
    EXPECT_EQ(page->sort(), "status");
    ASSERT_EQ(page->items().size(), 1u);
    EXPECT_EQ(page->items()[0].data()["item_title"], "Lent book");
    EXPECT_EQ(page->sectionTabs()->value(), QStringLiteral("lending"));
}

TEST_F(IllPageTest, SortKeepsThePageOtherFiltersReturnToTheFirstAndAnEmptyListShowsOnePage) {
    const Json p = partner("P1");
    for (int index = 0; index < 12; ++index) request("borrowing", p["id"].get<std::string>());
    open();
    page->setPageSize(10);
    settle();
    page->goToPage(1);
    settle();
    EXPECT_EQ(page->page(), 2);
    EXPECT_EQ(page->items().size(), 2u);
    page->setSort("status");
    settle();
    EXPECT_EQ(page->page(), 2);
    page->setStatusFilter("requested");
    settle();
    EXPECT_EQ(page->page(), 1);
    EXPECT_EQ(page->total(), 0);
    EXPECT_EQ(page->pagination()->pageCount(), 1);
}

TEST_F(IllPageTest, AFullPageScrollsInsideTheTableAndThePaginationStaysInView) {
    const Json p = partner("P1");
    for (int index = 0; index < 25; ++index) request("borrowing", p["id"].get<std::string>());
    open();
    ASSERT_EQ(page->items().size(), 25u);
    // 25 rows of 64 px would not fit: the page keeps the window's height and the rows scroll.
    EXPECT_LT(page->minimumSizeHint().height(), 25 * 64);
    page->resize(page->width(), 1000);
    testing::processEventsFor(20);
    EXPECT_EQ(page->height(), 1000);
    const QRect pager(page->pagination()->mapTo(page.get(), QPoint(0, 0)), page->pagination()->size());
    EXPECT_TRUE(page->rect().contains(pager));
}

TEST_F(IllPageTest, DateBoxesAreReadInTheDatePatternAndABadDateLoadsNothing) {
    open();
    page->requiredByBox()->setText("31/02/2026");
    page->submitFilters();
    EXPECT_EQ(page->dateMessage(), "Enter a date as d/m/Y.");
    EXPECT_FALSE(page->isLoading());
    page->requiredByBox()->setText("31/12/1899");
    page->submitFilters();
    EXPECT_EQ(page->dateMessage(), "Required by must fall from 1900 to 2199.");
    EXPECT_FALSE(page->isLoading());
    page->requiredByBox()->setText("05/01/2026");
    page->submitFilters();
    EXPECT_TRUE(page->dateMessage().isEmpty());
    settle();
    EXPECT_TRUE(page->errorText().isEmpty());
}

TEST_F(IllPageTest, WithoutAnActiveLibraryOnlyTheHeaderAndTheCentredTextShow) {
    config->setActiveLibraryId(std::nullopt);
    open();
    EXPECT_TRUE(page->showsUnavailable());
    EXPECT_TRUE(page->addButton()->isHidden());
    EXPECT_FALSE(page->reportsButton()->isEnabled());
    EXPECT_TRUE(page->items().empty());
}

TEST_F(IllPageTest, AContextChangeReloadsTheListAndThePartners) {
    const Json p = partner("P1");
    request("borrowing", p["id"].get<std::string>());
    open();
    page->goToPage(0);
    settle();
    ASSERT_EQ(page->items().size(), 1u);
    partner("P2");
    config->setActiveLibraryId(std::string("L2"));
    settle();
    EXPECT_TRUE(page->items().empty());
    config->setActiveLibraryId(std::string("L1"));
    settle();
    EXPECT_EQ(page->items().size(), 1u);
    EXPECT_EQ(page->partners().size(), 2u);
}

TEST_F(IllPageTest, RowsOfferTheStepsOfTheirStatusAndApprovalOnlyWithItsKey) {
    const std::string partnerId = partner("P1")["id"];
    const Json draft = request("borrowing", partnerId);
    const Json requested = advance("borrowing", request("borrowing", partnerId), {"submit"});
    const Json cancelled = advance("borrowing", request("borrowing", partnerId), {"cancel"}, {{"reason", "No longer needed"}});
    const Json rejected = advance("borrowing", request("borrowing", partnerId), {"submit", "reject"}, {{"reason", "No"}});
    open();
    using Labels = std::vector<std::string>;
    EXPECT_EQ(labels(row(draft["id"])), (Labels{"Record", "Add communication note", "Submit request", "Cancel"}));
    EXPECT_EQ(labels(row(requested["id"])), (Labels{"Record", "Add communication note", "Approve", "Reject", "Cancel"}));
    EXPECT_EQ(labels(row(cancelled["id"])), (Labels{"Record"}));
    EXPECT_EQ(labels(row(rejected["id"])), (Labels{"Record", "Add communication note"}));

    signInAs("staff", {"ill.view", "ill.requests.manage"});
    // The new keys reach the page through a reload that may start after a busy machine's pause.
    const Labels withoutApproval{"Record", "Add communication note", "Cancel"};
    EXPECT_TRUE(testing::processEventsUntil([&] {
        if (page->isLoading() || page->isBusy()) return false;
        for (const IllItem& item : page->items()) {
            if (item.id() == requested["id"]) return labels(item) == withoutApproval;
        }
        return false;
    }));
    settle();
    EXPECT_EQ(labels(row(requested["id"])), withoutApproval);
}

TEST_F(IllPageTest, ACancelledDialogSendsNothingAndAnActionMovesTheRow) {
    const Json draft = request("borrowing", partner("P1")["id"]);
    open();
    page->act(row(draft["id"]), "submit");
    EXPECT_FALSE(page->isBusy());
    settle();
    EXPECT_EQ(row(draft["id"]).status(), "draft");
    answers.push_back(Json::object());
    page->act(row(draft["id"]), "submit");
    settle();
    EXPECT_EQ(row(draft["id"]).status(), "requested");
    EXPECT_EQ(asked, (std::vector<std::string>{"borrowing:submit", "borrowing:submit"}));
}

TEST_F(IllPageTest, AnActionOutOfOrderIsRefusedWithTheStoresReasonInThePagesLanguage) {
    const Json draft = request("borrowing", partner("P1")["id"]);
    struct Case {
        const char* language;
        const char* reason;
    };
    const Case cases[] = {
        {"ar", "لا يناسب هذا الإجراء الحالة الحالية للطلب. حدّث الصفحة لرؤية أحدث حالة له."},
        {"bn", "অনুরোধটির বর্তমান অবস্থায় এই কাজটি করা যায় না। সর্বশেষ অবস্থা দেখতে রিফ্রেশ করুন।"},
        {"en", "This action does not fit the request's current status. Refresh to see its latest status."},
    };
    // English again for the tests after this one, whatever this one finds.
    struct RestoreEnglish {
        ~RestoreEnglish() { LocalizationScope::setLanguage("en"); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LocalizationScope::setLanguage(c.language);
        open();
        answers.push_back(Json::object());
        replies.clear();
        page->act(row(draft["id"]), "receive");
        settle();
        // The action's dialog stays open and shows the reason itself.
        ASSERT_EQ(replies.size(), 1u);
        ASSERT_TRUE(replies[0].has_value());
        EXPECT_EQ(*replies[0], c.reason);
        EXPECT_EQ(SnackBar::current(page.get()), nullptr);
        EXPECT_EQ(row(draft["id"]).status(), "draft");
        page.reset();
    }
}

TEST_F(IllPageTest, PartnerCancelDisablesAtOnceAndEditKeepsActive) {
    const Json p = partner("P1");
    open("partners");
    ASSERT_EQ(page->partners().size(), 1u);
    page->disablePartner(row(p["id"]));
    settle();
    EXPECT_FALSE(ill_page::isTrue(row(p["id"]).data()["active"]));
    EXPECT_TRUE(page->partners().empty());
    EXPECT_EQ(labels(row(p["id"])), (std::vector<std::string>{"Record", "Edit"}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(IllPageTest, CreateSendsTheDialogValuesAndADueRowOpensItsRequest) {
    const Json p = partner("P1");
    open("partners");
    answers.push_back(Json{{"name", "Second"}, {"code", "P2"}, {"active", true}});
    page->create();
    settle();
    EXPECT_EQ(page->total(), 2);
    EXPECT_EQ(page->partners().size(), 1u);  // a new partner reaches the filter with the next partner load
    page->loadPartners();
    settle();
    EXPECT_EQ(page->partners().size(), 2u);

    const Json received = advance("borrowing", request("borrowing", p["id"]),
                                  {"submit", "approve", "await-shipment", "mark-shipped", "receive"},
                                  {{"due_date", "2026-01-20"}});
    page->selectSection("renewals");
    settle();
    ASSERT_FALSE(page->items().empty());
    page->view(page->items().front());
    settle();
    EXPECT_EQ(asked.back(), "detail:borrowing:" + received["id"].get<std::string>());
}

TEST_F(IllPageTest, SettingsFormTakesOneZeroFlagsAndSavesTheWholeForm) {
    open("settings");
    ASSERT_NE(page->settingsPanel(), nullptr);
    ASSERT_TRUE(page->settings().has_value());
    IllSettingsPanel& panel = *page->settingsPanel();
    const auto form = IllSettingsPanel::formFrom(Json{{"enabled", 1}, {"allow_renewals", "1"}, {"maximum_renewals", 2}});
    ASSERT_TRUE(form);
    EXPECT_EQ((*form)["enabled"], true);
    EXPECT_EQ((*form)["allow_renewals"], true);
    EXPECT_EQ((*form)["tracking_number_required"], false);

    panel.field("maximum_renewals")->setText("x");
    QTest::keyClick(panel.field("maximum_renewals"), Qt::Key_4);
    EXPECT_EQ((*panel.form())["maximum_renewals"], 0);  // "x4" is not a whole number
    panel.field("maximum_renewals")->clear();
    QTest::keyClicks(panel.field("maximum_renewals"), "4");
    EXPECT_EQ((*panel.form())["maximum_renewals"], 4);
    panel.eventBox("ill_overdue")->setChecked(true);
    ASSERT_TRUE(panel.saveButton()->isEnabled());
    panel.saveButton()->click();
    settle();
    EXPECT_EQ((*page->settings())["maximum_renewals"], 4);
    EXPECT_NE((*page->settings())["notification_events"].dump().find("ill_overdue"), std::string::npos);

    signInAs("staff", {"ill.view"});
    settle();
    EXPECT_FALSE(page->settingsPanel()->field("maximum_renewals")->isEnabled());
}

// --- Dialogs -----------------------------------------------------------------------------------

TEST(IllDialogs, TheCreateDialogShapesItsValues) {
    IllItem partnerItem(Json{{"id", "p-1"}, {"name", "Atlas"}, {"code", "AT"}, {"active", true}});
    IllCreateDialog dialog("borrowing", {partnerItem}, {}, std::nullopt, "d/m/Y", "BDT", {});
    EXPECT_FALSE(dialog.collect());  // partner and title are required
    auto* choice = dialog.choiceField("partner_id");
    ASSERT_EQ(choice->items().size(), 1u);
    EXPECT_EQ(choice->items()[0].label, QStringLiteral("Atlas (AT)"));
    choice->setValue(std::string("p-1"));
    dialog.textField("item_title")->setText("Atlas");
    dialog.textField("item_identifier")->setText("B7");
    // The partner's item is not in the collection yet: a borrowing request goes without a copy.
    dialog.textField("quantity")->setText(" 12 ");
    dialog.textField("required_by")->setText("31/02/2026");
    EXPECT_FALSE(dialog.collect());  // not a day
    dialog.textField("required_by")->setText("05/01/2026");
    const auto values = dialog.collect();
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (Json{{"partner_id", "p-1"}, {"copy_id", ""}, {"member_id", ""}, {"item_title", "Atlas"},
                             {"item_identifier", "B7"}, {"quantity", 12}, {"required_by", "2026-01-05"},
                             {"priority", "normal"}, {"notes", ""}}));

    IllCreateDialog lending("lending", {partnerItem}, {}, std::nullopt, "d/m/Y", "BDT", {});
    lending.choiceField("partner_id")->setValue(std::string("p-1"));
    lending.textField("item_title")->setText("Atlas");
    EXPECT_FALSE(lending.collect());  // a lent copy is the library's own and required
    lending.chooseLookup(false, Json{{"copyId", "c-1"}, {"title", "Atlas"}, {"barcode", "B7"}, {"catalogId", "cat-9"}});
    EXPECT_EQ(lending.textField("copy_id")->text(), QStringLiteral("Atlas · B7"));
    EXPECT_EQ((*lending.collect())["catalog_id"], "cat-9");
    dialog.textField("quantity")->setText("twelve");
    EXPECT_TRUE((*dialog.collect())["quantity"].is_null());

    IllCreateDialog fee("fees", {}, {IllItem(Json{{"id", "r-1"}, {"request_number", "ILL-B-1"}, {"item_title", "Atlas"}})},
                        std::nullopt, "d/m/Y", "BDT", {});
    EXPECT_EQ(fee.textField("currency_code")->text(), QStringLiteral("BDT"));
    EXPECT_EQ(fee.choiceField("request_id")->items()[0].label, QStringLiteral("ILL-B-1 — Atlas"));

    IllCreateDialog edit("partners", {}, {}, Json{{"name", "Atlas"}, {"code", "AT"}, {"active", 0}}, "d/m/Y", "BDT", {});
    EXPECT_EQ((*edit.collect())["active"], 0);
}

TEST(IllDialogs, WholeNumbersAndLookupTitles) {
    EXPECT_EQ(ill_page::wholeNumber(" 12 "), 12);
    EXPECT_EQ(ill_page::wholeNumber("twelve"), std::nullopt);
    EXPECT_EQ(ill_page::wholeNumber(""), std::nullopt);
    EXPECT_EQ(ill_page::lookupTitle(false, Json{{"title", "Atlas"}, {"accessionNumber", "A1"}, {"barcode", "B7"}}),
              "Atlas · A1");
    EXPECT_EQ(ill_page::lookupTitle(true, Json{{"fullName", "Rahim"}, {"memberId", "M-1"}}), "Rahim");
    EXPECT_EQ(ill_page::statusLabel("weird_status"), "weird_status");
}

TEST(IllDialogs, TheActionDialogAsksForWhatItsActionNeeds) {
    IllActionDialog pay("fees", "pay", "Record payment", "d/m/Y", "2026-01-05", nullptr);
    EXPECT_FALSE(pay.collect());  // the reference is required
    qobject_cast<QLineEdit*>(pay.field("payment_reference"))->setText(" R-1 ");
    const auto values = pay.collect();
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (Json{{"paid_date", "2026-01-05"}, {"method", "cash"}, {"payment_reference", "R-1"}, {"notes", ""}}));

    IllActionDialog ship("shipments", "ship", "Ship", "d/m/Y", "2026-01-05", nullptr);
    static_cast<IllDateField*>(ship.field("shipment_date"))->box()->clear();
    EXPECT_EQ(ship.collect(), (Json{{"shipment_date", ""}}));

    IllActionDialog renewal("renewals", "approve", "Approve", "d/m/Y", "2026-01-05", nullptr);
    EXPECT_FALSE(renewal.collect());
    static_cast<IllDateField*>(renewal.field("due_date"))->box()->setText("20/01/2026");
    EXPECT_EQ(renewal.collect(), (Json{{"approved_due_date", "2026-01-20"}, {"lending_conditions", ""}}));

    IllActionDialog submit("borrowing", "submit", "Submit request", "d/m/Y", "2026-01-05", nullptr);
    EXPECT_EQ(submit.collect(), Json::object());
}

// A date field says which years it keeps when a real day falls outside them, and asks for the
// pattern when the text is no day at all.
TEST(IllDialogs, ADateFieldSaysWhetherTheDayIsOutsideTheYearsOrNoDay) {
    const std::pair<const char*, const char*> cases[] = {
        {"20/01/2300", "Requested due date must fall from 1900 to 2199."},
        {"31/12/1899", "Requested due date must fall from 1900 to 2199."},
        {"31/02/2026", "Enter a date as d/m/Y."},
    };
    for (const auto& [typed, sentence] : cases) {
        SCOPED_TRACE(typed);
        IllActionDialog renewal("renewals", "approve", "Approve", "d/m/Y", "2026-01-05", nullptr);
        auto* date = static_cast<IllDateField*>(renewal.field("due_date"));
        date->box()->setText(QString::fromLatin1(typed));
        EXPECT_FALSE(renewal.collect());
        QStringList said;
        for (const QLabel* label : date->parentWidget()->findChildren<QLabel*>()) said << label->text();
        EXPECT_TRUE(said.contains(QString::fromLatin1(sentence))) << said.join(" | ").toStdString();
    }
}

TEST(IllDialogs, TheDetailDialogHidesKeysAndListsHistory) {
    IllDetailDialog partnerView(Json{{"id", "p-1"}, {"tenant_id", "t"}, {"version", 2}, {"name", "Atlas"},
                                     {"code", "AT"}, {"created_at", "x"}, {"email", ""}, {"phone", nullptr},
                                     {"history", Json::array()}});
    EXPECT_EQ(partnerView.windowTitle(), QStringLiteral("Atlas"));
    std::vector<QString> shown;
    for (const auto& [label, value] : partnerView.shownFields()) shown.push_back(label);
    EXPECT_EQ(shown, (std::vector<QString>{"Library name", "Code", "created at", "Email"}));
    EXPECT_FALSE(partnerView.showsHistory());
    IllDetailDialog requestView(Json{{"request_number", "ILL-1"}, {"history", Json::array({Json{{"action", "submit"}, {"created_at", "y"}}})}});
    EXPECT_EQ(requestView.windowTitle(), QStringLiteral("ILL-1"));
    EXPECT_TRUE(requestView.showsHistory());
}

TEST(IllDialogs, TheDetailDialogClosesOnAClickOutsideItsCard) {
    QWidget window;
    window.resize(1100, 800);
    window.show();
    IllDetailDialog dialog(Json{{"name", "Atlas"}, {"code", "AT"}}, &window);
    dialog.show();
    ASSERT_TRUE(testing::processEventsUntil([&] { return dialog.isVisible(); }));
    const QRect card = dialog.card()->geometry();
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, card.center());
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(card.left() / 2, card.top() / 2));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// On an Arabic screen every caption, value and message of the forms starts at the right, also the
// Latin ones (a partner's name, a request number, "UPI").
TEST(IllDialogs, ArabicFormsStartEveryLabelAtTheRightEdge) {
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    LocalizationScope::setLanguage("ar");
    {
        // A bare label with a Latin text sits at the left: the check sees the fault it guards against.
        QWidget bare;
        auto* name = new QLabel(QStringLiteral("Atlas Library"), &bare);
        name->setFixedWidth(300);
        bare.show();
        EXPECT_EQ(testing::labelsOffTheRightToLeftStartEdge(bare), QStringList{QStringLiteral("Atlas Library")});
        QWidget window;
        window.resize(1100, 800);
        window.show();
        IllItem partnerItem(Json{{"id", "p-1"}, {"name", "Atlas"}, {"code", "AT"}, {"active", true}});
        IllCreateDialog create("borrowing", {partnerItem}, {}, std::nullopt, "d/m/Y", "BDT", {}, &window);
        IllActionDialog pay("fees", "pay", "Record payment", "d/m/Y", "2026-01-05", &window);
        IllDetailDialog detail(Json{{"request_number", "ILL-B-1"}, {"partner_name", "Atlas Library"}, {"item_title", "Clean Code"},
                                    {"history", Json::array({Json{{"action", "submit"}, {"created_at", "2026-01-05 09:05"}}})}},
                               &window);
        // A bare typed box follows its digits to the left: the check sees that too.
        QWidget bareForm;
        auto* typedDate = new QLineEdit(QStringLiteral("05/01/2026"), &bareForm);
        typedDate->setFixedWidth(300);
        bareForm.show();
        EXPECT_EQ(testing::lineEditsOffTheRightToLeftStartEdge(bareForm), QStringList{QStringLiteral("05/01/2026")});
        EXPECT_FALSE(create.collect());  // shows the required-field messages too
        create.findChild<QLineEdit*>(QStringLiteral("ill-create-item_identifier"))->setText(QStringLiteral("978-0132350884"));
        for (QDialog* dialog : std::initializer_list<QDialog*>{&create, &pay, &detail}) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            dialog->show();
            ASSERT_TRUE(testing::processEventsUntil([&] { return dialog->isVisible(); }));
            QCoreApplication::processEvents();
            const QStringList off = testing::labelsOffTheRightToLeftStartEdge(*dialog);
            EXPECT_TRUE(off.isEmpty()) << off.join(QStringLiteral(" | ")).toStdString();
            const QStringList offBoxes = testing::lineEditsOffTheRightToLeftStartEdge(*dialog);
            EXPECT_TRUE(offBoxes.isEmpty()) << offBoxes.join(QStringLiteral(" | ")).toStdString();
            dialog->hide();
        }
        // The payment date starts at today, so the check above did read a typed date.
        EXPECT_FALSE(static_cast<IllDateField*>(pay.field("paid_date"))->box()->text().isEmpty());
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocalizationScope::setLanguage("en");
}

// The request's own field names, its priority and the history's "Save" read in the screen's
// language on the form and the detail view; the status and the other actions keep the page's
// English labels, and no stored word is shown raw.
TEST(IllDialogs, RequestFieldsAndDetailWordsReadInTheScreensLanguage) {
    struct Case {
        const char* language;
        std::vector<QString> labels;  // item, identifier, quantity, priority, notes
        QString priority;
        QString saved;
    };
    const std::vector<Case> cases{
        {"en", {"Requested item", "ISBN / Identifier", "Quantity", "Priority", "Notes"}, "Urgent", "Save"},
        {"bn", {"অনুরোধকৃত আইটেম", "ISBN / শনাক্তকারী", "পরিমাণ", "অগ্রাধিকার", "নোট"}, "জরুরি", "সংরক্ষণ"},
        {"ar", {"المادة المطلوبة", "ISBN / المعرّف", "الكمية", "الأولوية", "ملاحظات"}, "عاجلة", "حفظ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LocalizationScope::setLanguage(c.language);
        IllDetailDialog detail(Json{{"request_number", "ILL-B-1"},
                                    {"item_title", "Clean Code"},
                                    {"item_identifier", "978-0132350884"},
                                    {"quantity", "1"},
                                    {"priority", "urgent"},
                                    {"notes", "By post"},
                                    {"status", "awaiting_shipment"},
                                    {"history", Json::array({Json{{"action", "save"}, {"created_at", "2026-01-05 09:05"}},
                                                             Json{{"action", "await-shipment"}, {"created_at", "2026-01-06 10:00"}}})}});
        std::vector<QString> labels;
        std::map<QString, QString> values;
        for (const auto& [label, value] : detail.shownFields()) {
            labels.push_back(label);
            values[label] = value;
        }
        std::vector<QString> expected = c.labels;
        expected.insert(expected.begin(), labels.front());  // the record number's caption
        expected.push_back(labels.back());                  // the status caption
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(values[c.labels[3]], c.priority);
        EXPECT_EQ(values[labels.back()], QStringLiteral("Awaiting shipment"));
        QStringList history;
        for (QLabel* label : detail.findChildren<QLabel*>()) {
            if (label->textFormat() == Qt::RichText && label->text().startsWith(QStringLiteral("<b>"))) history << label->text();
        }
        ASSERT_EQ(history.size(), 2);
        EXPECT_TRUE(history[0].startsWith(QStringLiteral("<b>") + c.saved + QStringLiteral("</b>"))) << history[0].toStdString();
        EXPECT_TRUE(history[1].startsWith(QStringLiteral("<b>Await shipment</b>"))) << history[1].toStdString();

        IllCreateDialog create("borrowing", {}, {}, std::nullopt, "d/m/Y", "BDT", {}, nullptr);
        QStringList captions;
        for (QLabel* label : create.findChildren<QLabel*>()) captions << label->text();
        for (const QString& caption : c.labels) {
            const bool shown = std::any_of(captions.begin(), captions.end(),
                                           [&](const QString& text) { return text.startsWith(caption); });
            EXPECT_TRUE(shown) << caption.toStdString();
        }
    }
    LocalizationScope::setLanguage("en");
}

TEST_F(IllPageTest, ARefusedSaveAnswersTheDialogAndAGoodOneReloadsTheList) {
    partner("P1");
    open("partners");
    // The code is taken: the dialog gets the refusal to show and the list stays as it was.
    answers.push_back(Json{{"name", "Copy"}, {"code", "P1"}, {"active", true}});
    page->create();
    settle();
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(replies[0].has_value());
    EXPECT_FALSE(replies[0]->empty());
    EXPECT_EQ(page->total(), 1);

    answers.push_back(Json{{"name", "Second"}, {"code", "P2"}, {"active", true}});
    page->create();
    settle();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_FALSE(replies[1].has_value());
    EXPECT_EQ(page->total(), 2);
}

TEST_F(IllPageTest, FeesAreTypedAsMoneyAndStoredInMinorUnits) {
    for (const char* language : {"en", "ar"}) {
        LocalizationScope::setLanguage(language);
        open("settings");
        page->resize(1440, 900);
        IllSettingsPanel& panel = *page->settingsPanel();
        QLineEdit* fee = panel.field("default_borrowing_fee_minor");
        ASSERT_NE(fee, nullptr);
        fee->clear();
        QTest::keyClicks(fee, "5.x");
        EXPECT_FALSE(panel.saveButton()->isEnabled());  // not an amount: nothing to save
        auto* problem = panel.findChild<QLabel*>(QStringLiteral("ill-settings-default_borrowing_fee_minor-error"));
        ASSERT_NE(problem, nullptr);
        EXPECT_FALSE(problem->isHidden());
        fee->clear();
        QTest::keyClicks(fee, "5.00");
        EXPECT_TRUE(problem->isHidden());
        ASSERT_TRUE(panel.saveButton()->isEnabled());
        panel.saveButton()->click();
        settle();
        EXPECT_EQ((*page->settings())["default_borrowing_fee_minor"], 500) << language;
        page.reset();
        open("settings");
        EXPECT_EQ(page->settingsPanel()->field("default_borrowing_fee_minor")->text(), QStringLiteral("5.00"));
        page.reset();
    }
    LocalizationScope::setLanguage("en");
}

TEST(IllDialogs, ARefusedSaveKeepsTheDialogItsTypingAndTheSentence) {
    IllCreateDialog dialog("partners", {}, {}, std::nullopt, "d/m/Y", "BDT", {});
    std::vector<Json> sent;
    InPlaceSave::Reply pending;
    dialog.setSave([&](const Json& values, InPlaceSave::Reply reply) {
        sent.push_back(values);
        pending = std::move(reply);
    });
    auto* confirm = dialog.findChild<QPushButton*>(QStringLiteral("ill-dialog-confirm"));
    auto* refusal = dialog.findChild<QLabel*>(QStringLiteral("ill-dialog-refusal"));
    ASSERT_TRUE(confirm && refusal);

    // A blank required field says so under the field, and the message goes once it is typed in.
    dialog.textField("name")->setText("Atlas Library");
    confirm->click();
    EXPECT_TRUE(sent.empty());
    QLabel* codeError = nullptr;
    for (auto* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("This field is required.") && !label->isHidden()) codeError = label;
    }
    ASSERT_NE(codeError, nullptr);
    QTest::keyClicks(dialog.textField("code"), "AT");
    EXPECT_TRUE(codeError->isHidden());

    dialog.show();
    confirm->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["code"], "AT");
    EXPECT_FALSE(confirm->isEnabled());  // while it saves
    pending("That partner code is already used by another partner.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Rejected);
    EXPECT_EQ(refusal->text(), QStringLiteral("That partner code is already used by another partner."));
    EXPECT_EQ(dialog.textField("name")->text(), QStringLiteral("Atlas Library"));
    EXPECT_EQ(dialog.textField("code")->text(), QStringLiteral("AT"));
    EXPECT_TRUE(confirm->isEnabled());

    dialog.textField("code")->setText("AT2");
    confirm->click();
    ASSERT_EQ(sent.size(), 2u);
    pending(std::nullopt);
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
}

TEST(IllDialogs, AFeeIsTypedAsMoney) {
    IllCreateDialog fee("fees", {}, {IllItem(Json{{"id", "r-1"}, {"request_number", "ILL-B-1"}, {"item_title", "Atlas"}})},
                        std::nullopt, "d/m/Y", "BDT", {});
    fee.choiceField("request_id")->setValue(std::string("r-1"));
    for (const auto& [typed, stored] : std::vector<std::pair<const char*, Json>>{{"5", 500}, {"5.00", 500}, {" 2.5 ", 250}}) {
        fee.textField("amount_minor")->setText(typed);
        const auto values = fee.collect();
        ASSERT_TRUE(values) << typed;
        EXPECT_EQ((*values)["amount_minor"], stored) << typed;
    }
    fee.textField("amount_minor")->setText("5.001");
    EXPECT_FALSE(fee.collect());
}


// A language switch with a section open leaves no English text behind (what the records hold is
// data); switching back restores every English text.
TEST_F(IllPageTest, ASwitchToArabicOrBengaliLeavesNoEnglishText) {
    const Json p = partner("P1");
    request("borrowing", p["id"].get<std::string>(), {{"item_title", "Atlas"}});
    for (const char* section : {"borrowing", "lending", "partners"}) {
        SCOPED_TRACE(section);
        open(section);
        const std::set<QString> english = testing::readableTexts(*page);
        // The statuses and the two date boxes read in English in every language.
        std::set<QString> data{QStringLiteral("Required by"), QStringLiteral("Expected arrival")};
        for (const std::string& status : ill_page::statuses()) data.insert(QString::fromStdString(ill_page::statusLabel(status)));
        for (const IllItem& item : page->items()) {
            const Json fields = item.data();
            for (const auto& [key, value] : fields.items()) {
                if (value.is_string()) data.insert(QString::fromStdString(value.get<std::string>()));
            }
        }
        for (const IllItem& item : page->partners()) data.insert(QString::fromStdString(item.data().value("name", std::string())));
        for (const char* language : {"ar", "bn"}) {
            SCOPED_TRACE(language);
            QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            LocalizationScope::setLanguage(language);
            settle();
            const auto left = testing::textsLeftOver(english, testing::readableTexts(*page), data);
            EXPECT_TRUE(left.empty()) << QStringList(left.begin(), left.end()).join(QStringLiteral(" | ")).toStdString();
            QGuiApplication::setLayoutDirection(Qt::LeftToRight);
            LocalizationScope::setLanguage("en");
            settle();
            EXPECT_EQ(testing::readableTexts(*page), english);
        }
    }
}

// Under the theme, a choice box on the forms (partner, request, priority, payment method) is as
// tall as the typed boxes beside it and its chosen value sits in the middle, in every language.
TEST(IllDialogs, ChoiceBoxesStandAsTallAsTheTypedBoxesWithTheValueCentred) {
    testing::UiStateKeeper keeper;
    const IllItem partnerItem(Json{{"id", "p-1"}, {"name", "Atlas"}, {"code", "AT"}, {"active", true}});
    const IllItem requestItem(Json{{"id", "r-1"}, {"request_number", "ILL-B-1"}, {"item_title", "Atlas"}});
    for (const auto& [language, mode] : {std::pair{"en", ThemeMode::Light}, std::pair{"bn", ThemeMode::Dark},
                                         std::pair{"ar", ThemeMode::Light}, std::pair{"ar", ThemeMode::Dark}}) {
        SCOPED_TRACE(language);
        QGuiApplication::setLayoutDirection(std::string_view(language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        AppTheme::apply(*qApp, mode, language);
        LocalizationScope::setLanguage(language);
        IllCreateDialog borrowing("borrowing", {partnerItem}, {}, std::nullopt, "d/m/Y", "BDT", {});
        IllCreateDialog fee("fees", {}, {requestItem}, std::nullopt, "d/m/Y", "BDT", {});
        IllActionDialog pay("fees", "pay", "Record payment", "d/m/Y", "2026-01-05");
        for (QDialog* dialog : std::initializer_list<QDialog*>{&borrowing, &fee, &pay}) {
            dialog->show();
            ASSERT_TRUE(testing::processEventsUntil([&] { return dialog->isVisible(); }));
            QCoreApplication::processEvents();
            const auto* typed = dialog->findChild<QLineEdit*>();
            ASSERT_NE(typed, nullptr);
            const auto choices = dialog->findChildren<AppSelectFieldBase*>();
            EXPECT_EQ(choices.size(), dialog == &borrowing ? 2 : 1);
            for (AppSelectFieldBase* choice : choices) {
                SCOPED_TRACE(choice->shownText().toStdString());
                EXPECT_EQ(choice->box()->height(), typed->height());
                EXPECT_FALSE(choice->box()->accessibleName().isEmpty());
                auto* value = choice->findChild<QWidget*>(QStringLiteral("appSelectText"));
                ASSERT_NE(value, nullptr);
                const QRect inBox(value->mapTo(choice->box(), QPoint(0, 0)), value->size());
                EXPECT_LE(std::abs(inBox.center().y() - choice->box()->rect().center().y()), 1)
                    << inBox.top() << "+" << inBox.height() << " in " << choice->box()->height();
            }
            if (!testing::screenSamplesFolder().isEmpty()) {
                testing::saveScreenSample(dialog, QStringLiteral("ill-choice-boxes-%1-%2")
                                              .arg(QString::fromLatin1(dialog == &borrowing ? "borrowing" : dialog == &fee ? "fee" : "pay"),
                                                   QString::fromLatin1(language)),
                                          {mode == ThemeMode::Dark ? "dark" : "light", mode, language});
            }
            dialog->hide();
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
