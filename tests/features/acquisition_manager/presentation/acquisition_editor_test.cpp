#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <mutex>

#include "core/widgets/app_select_field.h"
#include "core/domain/acquisitions/acquisition_exception.h"
#include "features/acquisition_manager/presentation/acquisition_date_field.h"
#include "features/acquisition_manager/presentation/acquisition_editor.h"
#include "core/widgets/localization_scope.h"
#include "support/right_to_left_layout.h"
#include "support/ui_test_support.h"
#include "support/worker_gate.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::processEventsUntil;
using Json = nlohmann::ordered_json;

struct Mutation {
    std::string resource;
    std::string action;
    Json payload;
    std::optional<std::string> id;
    std::string key;
    std::optional<long long> version;
};

CollectionMaterialTypePreset acqTestType(const std::string& key, const std::string& name) {
    CollectionMaterialTypePreset type;
    type.key = key;
    type.name = name;
    return type;
}

// The editor over fake repository calls and fake dialogs that record what they were given.
class AcquisitionEditorTest : public testing::UiStateFixture {
protected:
    void TearDown() override {
        gate.open();
        editor.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        testing::UiStateFixture::TearDown();
    }

    AcquisitionEditorServices services() {
        AcquisitionEditorServices services;
        services.currencyCode = "BDT";
        services.datePattern = "d/m/Y";
        services.libraryId = "lib-a";
        services.can = [this](const std::string& key) { return key != "collections.missing" && canCatalog; };
        services.newKey = [this] { return "key-" + std::to_string(++keys); };
        services.calls.mutate = [this](const std::string& resource, const std::string& action, const Json& payload,
                                       const std::optional<std::string>& id, const std::string& key,
                                       std::optional<long long> version) {
            gate.pass();
            std::lock_guard lock(mutex);
            mutations.push_back({resource, action, payload, id, key, version});
            if (failCode) throw AcquisitionException(*failCode);
            if (failPlain) throw std::runtime_error("disk full");
            return AcquisitionItem(answer);
        };
        services.calls.catalogContext = [this] {
            if (failContext) throw std::runtime_error("offline");
            AcquisitionCatalogContext context;
            context.types = contextTypes;
            Library library;
            library.id = "lib-a";
            library.name = "Main";
            context.libraries = {library};
            return context;
        };
        services.calls.get = [this](const std::string& resource, const std::string& id) {
            EXPECT_EQ(resource, "orders");
            EXPECT_EQ(id, "o1");
            return AcquisitionItem(Json{{"id", "o1"},
                                        {"lines", Json::array({Json{{"id", "ol1"}, {"material_type_key", orderLineType},
                                                                    {"isbn", "9780000000001"}}})}});
        };
        services.calls.exactCatalog = [](const std::string& id) {
            return Json{{"id", id}, {"catalogId", id}, {"title", "Existing atlas"}, {"typeKey", "book"},
                        {"copyRows", Json::array({Json{{"copyId", "old"}}})}};
        };
        services.pick = [this](QWidget*, const std::string& resource) {
            picks.push_back(resource);
            if (onPick) onPick();
            return picked;
        };
        services.editCatalog = [this](QWidget*, CatalogEditDialog::Options options) -> std::optional<SessionCollectionRow> {
            catalogRows.push_back(options.row);
            if (!describeCatalog) return std::nullopt;
            return options.save(options.row, acqTestType("ebook", "eBook"), Json{{"basic", Json{{"title", "Atlas"}}}});
        };
        services.editCopies = [this](QWidget*, CollectionCopiesDialog::Options options) -> std::optional<SessionCollectionRow> {
            copiesOptions.push_back(options);
            if (!saveCopies) return std::nullopt;
            const Json rows = options.callbacks.loadCopyRows(options.row);
            return options.callbacks.saveCopyRows(options.row, rows, Json{{"shelf", "A1"}});
        };
        return services;
    }

    AcquisitionEditor& open(const std::string& resource, const std::string& mode,
                            const std::optional<AcquisitionItem>& item = std::nullopt) {
        editor = std::make_unique<AcquisitionEditor>(services(), resource, mode, item, [this] { return current; });
        editor->show();
        QCoreApplication::processEvents();
        return *editor;
    }

    template <typename T = QLineEdit>
    T* fieldOf(const QString& key) {
        return qobject_cast<T*>(editor->field(key));
    }

    void type(const QString& key, const QString& text) {
        QLineEdit* edit = fieldOf(key);
        ASSERT_NE(edit, nullptr) << key.toStdString();
        edit->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(edit, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(edit, text);
        }
    }

    void typeNote(const QString& key, const QString& text) {
        auto* edit = fieldOf<QPlainTextEdit>(key);
        ASSERT_NE(edit, nullptr) << key.toStdString();
        edit->setPlainText(text);
    }

    bool saveAndWait() {
        const std::size_t before = mutationCount();
        editor->save();
        return processEventsUntil([&] { return mutationCount() > before && !editor->isSaving(); });
    }

    std::size_t mutationCount() {
        std::lock_guard lock(mutex);
        return mutations.size();
    }

    Mutation lastMutation() {
        std::lock_guard lock(mutex);
        return mutations.back();
    }

    std::unique_ptr<AcquisitionEditor> editor;
    testing::Gate gate;
    std::mutex mutex;
    std::vector<Mutation> mutations;
    int keys = 0;
    bool current = true;
    bool canCatalog = true;
    bool failContext = false;
    bool failPlain = false;
    std::optional<std::string> failCode;
    Json answer{{"id", "saved"}};
    std::vector<CollectionMaterialTypePreset> contextTypes{acqTestType("book", "Book"), acqTestType("ebook", "eBook")};
    std::string orderLineType = "book";
    std::optional<AcquisitionItem> picked;
    std::function<void()> onPick;
    std::vector<std::string> picks;
    std::vector<SessionCollectionRow> catalogRows;
    bool describeCatalog = true;
    std::vector<CollectionCopiesDialog::Options> copiesOptions;
    bool saveCopies = true;
};

AcquisitionItem acqVendor() {
    return AcquisitionItem(Json{{"id", "v1"}, {"name", "Book House"}, {"email", "a@b.c"}, {"active", true}, {"version", 4}});
}

AcquisitionItem acqReceipt(std::vector<Json> lines) {
    return AcquisitionItem(Json{{"id", "r1"}, {"order_id", "o1"}, {"version", 2}, {"lines", lines}});
}

Json acqReceiptLine(const std::string& id, int accepted, int handedOff) {
    return Json{{"id", id}, {"order_line_id", "ol1"}, {"title", "Atlas " + id},
                {"accepted_quantity", accepted}, {"handed_off_quantity", handedOff}};
}

}  // namespace

TEST_F(AcquisitionEditorTest, EditingModesOpenWithSaveDisabledAndOnlyARealChangeEnablesIt) {
    open("vendors", "update", acqVendor());
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    type("name", "Paper Co");
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    type("name", "Book House");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    type("name", "  Book House ");  // the fingerprint trims texts
    EXPECT_FALSE(editor->saveButton()->isEnabled());

    open("vendors", "create");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    EXPECT_TRUE(fieldOf<QCheckBox>("active")->isChecked());
    EXPECT_EQ(editor->values()["allow_self_approval"], false);
    EXPECT_EQ(editor->values()["budget_policy"], "hard");
    type("email", "x");
    type("email", "");
    EXPECT_TRUE(editor->saveButton()->isEnabled()) << "a field typed into and emptied still counts as a change";

    // An action can be confirmed at once.
    open("requests", "submit", AcquisitionItem(Json{{"id", "q1"}, {"version", 1}}));
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_EQ(editor->values(), (Json{{"lines", Json::array()}, {"currency_code", "BDT"}}));
}

TEST_F(AcquisitionEditorTest, SavingSendsThePayloadWithVersionAndKeyAndClosesWithTheResult) {
    open("vendors", "update", acqVendor());
    type("name", "Paper Co");
    ASSERT_TRUE(saveAndWait());
    const Mutation sent = lastMutation();
    EXPECT_EQ(sent.resource, "vendors");
    EXPECT_EQ(sent.action, "update");
    EXPECT_EQ(sent.id, "v1");
    EXPECT_EQ(sent.version, 4);
    EXPECT_EQ(sent.payload["name"], "Paper Co");
    EXPECT_EQ(sent.payload["email"], "a@b.c");
    EXPECT_EQ(sent.payload["currency_code"], "BDT");
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isVisible(); }));
    ASSERT_TRUE(editor->result());
    EXPECT_FALSE(editor->result()->budgetWarning);

    open("vendors", "create");
    type("name", "New vendor");
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(lastMutation().id, std::nullopt);
    EXPECT_EQ(lastMutation().version, std::nullopt);

    // An order issued under the advisory policy without a covering budget closes with the warning.
    answer = Json{{"id", "o1"}, {"budget_warning", "budget_missing"}};
    open("orders", "issue", AcquisitionItem(Json{{"id", "o1"}, {"version", 1}}));
    ASSERT_TRUE(saveAndWait());
    ASSERT_TRUE(processEventsUntil([&] { return editor->result().has_value(); }));
    EXPECT_TRUE(editor->result()->budgetWarning);
}

TEST_F(AcquisitionEditorTest, ARetryOfTheSamePayloadResendsItsKeyAndAChangedOneGetsANewKey) {
    failCode = "version_conflict";
    open("requests", "reject", AcquisitionItem(Json{{"id", "q1"}, {"version", 3}}));
    typeNote("reason", "Out of scope");
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(editor->errorText(), "This record changed. Refresh it before continuing.");
    EXPECT_TRUE(editor->isVisible());
    const std::string first = lastMutation().key;
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(lastMutation().key, first);
    typeNote("reason", "Duplicate request");
    ASSERT_TRUE(saveAndWait());
    EXPECT_NE(lastMutation().key, first);
    EXPECT_EQ(lastMutation().payload["reason"], "Duplicate request");

    // Codes without a row of their own show the row that words them; other failures keep the entries.
    failCode = "different_approver_required";
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(editor->errorText(), "A different authorized approver must approve this request.");
    failCode = "receipt_quantity_exceeded";
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(editor->errorText(), "Check the quantities against the outstanding or received amount.");
    failCode.reset();
    failPlain = true;
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(editor->errorText(), "Could not save. Your entries are preserved.");
    EXPECT_EQ(fieldOf<QPlainTextEdit>("reason")->toPlainText(), "Duplicate request");
}

TEST_F(AcquisitionEditorTest, NothingClosesTheEditorWhileItSaves) {
    gate.close();
    open("orders", "complete", AcquisitionItem(Json{{"id", "o1"}}));
    typeNote("reason", "All arrived");
    editor->save();
    ASSERT_TRUE(editor->isSaving());
    EXPECT_FALSE(editor->closeButton()->isEnabled());
    EXPECT_FALSE(editor->form()->isEnabled());
    EXPECT_EQ(editor->saveButton()->text(), "Saving...");
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    editor->reject();
    editor->close();
    EXPECT_TRUE(editor->isVisible());
    gate.open();
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isVisible(); }));
    EXPECT_TRUE(editor->result());
}

TEST_F(AcquisitionEditorTest, FieldChecksRunOnSaveAndStopTheCommand) {
    open("budgets", "create");
    type("name", "Books 2026");
    type("allocated_minor", "12.505");
    auto* start = editor->findChild<AcquisitionDateField*>("period_start");
    ASSERT_NE(start, nullptr);
    QTest::keyClicks(start->textField(), "05/03/2026");
    EXPECT_EQ(editor->values()["period_start"], "2026-03-05");
    auto* end = editor->findChild<AcquisitionDateField*>("period_end");
    QTest::keyClicks(end->textField(), "31/02/2026");
    EXPECT_EQ(editor->values()["period_end"], "31/02/2026");
    editor->save();
    processEventsUntil([] { return false; }, 50);
    EXPECT_EQ(mutationCount(), 0u);
    EXPECT_EQ(end->errorLabel()->text(), "Enter a valid date in the displayed format.");
    EXPECT_EQ(start->errorLabel()->text(), "");
    const auto shownError = [this](const QString& key) {
        const QLabel* error = fieldOf(key)->parentWidget()->findChild<QLabel*>("acquisition-field-error");
        return error && !error->isHidden() ? error->text() : QString();
    };
    EXPECT_FALSE(shownError("allocated_minor").isEmpty());
    // A blank required field says so, and each message goes as soon as its field is edited.
    type("name", "");
    editor->save();
    EXPECT_EQ(shownError("name"), "Complete the required fields.");
    type("name", "Books 2026");
    EXPECT_TRUE(shownError("name").isEmpty());

    type("allocated_minor", "12.5");
    EXPECT_TRUE(shownError("allocated_minor").isEmpty());
    EXPECT_EQ(editor->values()["allocated_minor"], 1250);
    end->textField()->clear();
    QTest::keyClicks(end->textField(), "31/12/2026");
    EXPECT_TRUE(end->errorLabel()->isHidden());
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(lastMutation().payload["period_end"], "2026-12-31");
    EXPECT_EQ(lastMutation().payload["allocated_minor"], 1250);
}

TEST_F(AcquisitionEditorTest, RelationsTakeThePickersChoiceOnlyWhileThePageStillHoldsItsScope) {
    open("requests", "order", AcquisitionItem(Json{{"id", "q1"}, {"version", 2}}));
    auto* budget = editor->field("budget_id");
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->findChild<QToolButton*>("acquisition-relation-clear"), nullptr);
    picked = AcquisitionItem(Json{{"id", "b7"}, {"name", "Books 2026"}});
    editor->choose("budget_id", "budgets");
    EXPECT_EQ(picks.back(), "budgets");
    EXPECT_EQ(editor->values()["budget_id"], "b7");
    EXPECT_EQ(editor->values()["budget_id_label"], "Books 2026");
    auto* clear = editor->field("budget_id")->findChild<QToolButton*>("acquisition-relation-clear");
    ASSERT_NE(clear, nullptr);
    clear->click();
    EXPECT_TRUE(editor->values()["budget_id"].is_null());
    EXPECT_TRUE(editor->values()["budget_id_label"].is_null());

    // The page moved to another library while the picker was open: the choice is dropped.
    picked = AcquisitionItem(Json{{"id", "v9"}, {"name", "Other vendor"}});
    onPick = [this] { current = false; };
    editor->choose("vendor_id", "vendors");
    EXPECT_FALSE(editor->values().contains("vendor_id"));
}

TEST_F(AcquisitionEditorTest, RequestLinesStartWithOneAndKeepTheirOwnValuesWhenOneIsRemoved) {
    open("requests", "create");
    EXPECT_EQ(fieldOf("lines.0.quantity")->text(), "1");
    EXPECT_EQ(fieldOf("lines.0.unit_amount_minor")->text(), "0.00");
    EXPECT_FALSE(fieldOf<QToolButton>("lines.0.remove")->isEnabled());
    type("lines.0.unit_amount_minor", "19.99");
    EXPECT_EQ(editor->values()["lines"][0]["unit_amount_minor"], 1999);

    std::vector<Json> stored;
    for (int i = 1; i <= 3; ++i) {
        stored.push_back(Json{{"id", "l" + std::to_string(i)}, {"title", "Title " + std::to_string(i)},
                              {"material_type_key", "book"}, {"quantity", i}, {"unit_amount_minor", i * 100}});
    }
    open("requests", "update", AcquisitionItem(Json{{"id", "q1"}, {"title", "Q"}, {"lines", stored}}));
    fieldOf<QToolButton>("lines.0.remove")->click();
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(fieldOf("lines.0.title")->text(), "Title 2");
    EXPECT_EQ(fieldOf("lines.0.quantity")->text(), "2");
    EXPECT_EQ(fieldOf("lines.1.unit_amount_minor")->text(), "3.00");

    // Quantities that are not whole numbers of at least 1 stop the save.
    type("lines.0.quantity", "2.5");
    editor->save();
    EXPECT_EQ(mutationCount(), 0u);
    EXPECT_TRUE(editor->isVisible());

    // At most a hundred lines.
    for (int i = 0; i < 97; ++i) editor->addLine();
    auto* add = editor->form()->findChild<QPushButton*>("acquisition-add-line");
    EXPECT_TRUE(add->isEnabled());
    add->click();
    processEventsUntil([] { return false; }, 20);
    EXPECT_EQ(editor->values()["lines"].size(), 100u);
    EXPECT_FALSE(editor->form()->findChild<QPushButton*>("acquisition-add-line")->isEnabled());
}

TEST_F(AcquisitionEditorTest, RequestLinesOfferTheCatalogueTypesAndKeepTheBuiltInsWhenTheyFail) {
    contextTypes = {acqTestType("book", "Book"), acqTestType("zine", "Zine")};
    open("requests", "create");
    ASSERT_TRUE(processEventsUntil([&] { return editor->materialTypes().size() == 2; }));
    auto* type = editor->findChild<AppSelectField<std::string>*>("lines.0.material_type_key");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->items().back().label, "Zine");

    failContext = true;
    open("requests", "create");
    ASSERT_TRUE(processEventsUntil([&] { return !editor->errorText().isEmpty(); }));
    EXPECT_EQ(editor->errorText(), "Could not load these records. Try again.");
    EXPECT_GT(editor->materialTypes().size(), 2u);
}

TEST_F(AcquisitionEditorTest, AReceiptSendsEveryOrderLineWithZeroWhereNothingWasTyped) {
    const AcquisitionItem order(Json{{"id", "o1"}, {"version", 5},
                                     {"lines", Json::array({Json{{"id", "ol1"}, {"title", "Atlas"}, {"quantity", 10},
                                                                 {"received_quantity", 4}},
                                                            Json{{"id", "ol2"}, {"title", "Birds"}, {"quantity", 3}}})}});
    open("orders", "receive", order);
    const auto outstanding = editor->form()->findChildren<QLabel*>("acquisition-outstanding");
    ASSERT_EQ(outstanding.size(), 2);
    EXPECT_EQ(outstanding[0]->text(), "Atlas\nOutstanding: 6");
    EXPECT_EQ(outstanding[1]->text(), "Birds\nOutstanding: 3");
    EXPECT_EQ(fieldOf("lines.0.accepted_quantity")->text(), "0");
    QTest::keyClicks(editor->findChild<AcquisitionDateField*>("received_date")->textField(), "05/03/2026");
    type("lines.0.accepted_quantity", "-1");
    editor->save();
    EXPECT_EQ(mutationCount(), 0u);
    type("lines.0.accepted_quantity", "4");
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(lastMutation().payload["lines"],
              Json::array({Json{{"order_line_id", "ol1"}, {"accepted_quantity", 4}, {"rejected_quantity", 0}},
                           Json{{"order_line_id", "ol2"}, {"accepted_quantity", 0}, {"rejected_quantity", 0}}}));
    EXPECT_EQ(lastMutation().payload["received_date"], "2026-03-05");
}

TEST_F(AcquisitionEditorTest, AHandoffRefusesQuantitiesOutOfRangeBeforeAnyDialog) {
    open("receipts", "handoff", acqReceipt({acqReceiptLine("a", 5, 2), acqReceiptLine("b", 250, 0)}));
    EXPECT_EQ(editor->values()["quantity"], 3);
    for (const char* quantity : {"0", "4", "x"}) {
        type("quantity", quantity);
        editor->prepareCatalog(false);
        EXPECT_EQ(editor->errorText(), "Check the quantities against the outstanding or received amount.") << quantity;
    }
    editor->chooseReceiptLine("b");
    type("quantity", "101");
    editor->prepareCatalog(true);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(catalogRows.empty());
    EXPECT_FALSE(editor->isSaving());

    // A receipt with nothing left to add offers nothing.
    open("receipts", "handoff", acqReceipt({acqReceiptLine("a", 5, 5)}));
    EXPECT_FALSE(editor->findChild<AppSelectField<std::string>*>("receipt_line_id")->isEnabled());
    EXPECT_FALSE(editor->form()->findChild<QPushButton*>("acquisition-create-catalog")->isEnabled());
    EXPECT_NE(editor->form()->findChild<QLabel*>("prompts_unavailable"), nullptr);
}

TEST_F(AcquisitionEditorTest, ANewCatalogueRecordIsPreparedWithTheDialogsTypeAndTheCopiesAreCheckedOnSave) {
    open("receipts", "handoff", acqReceipt({acqReceiptLine("a", 5, 2), acqReceiptLine("b", 4, 0)}));
    editor->prepareCatalog(false);
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isSaving() && editor->handoffRow(); }));
    ASSERT_EQ(catalogRows.size(), 1u);
    EXPECT_EQ(catalogRows[0].identifiers, "9780000000001");
    EXPECT_EQ(catalogRows[0].copies, 3);
    EXPECT_EQ(catalogRows[0].libraryIds, std::vector<std::string>{"lib-a"});
    ASSERT_EQ(copiesOptions.size(), 1u);
    EXPECT_TRUE(copiesOptions[0].handoffMode);
    EXPECT_EQ(copiesOptions[0].row.copyRows.size(), 3u);
    EXPECT_EQ(copiesOptions[0].row.copyRows[0], (Json{{"libraryId", "lib-a"}, {"status", "available"}}));
    const Json& prepared = editor->values()["catalog_payload"];
    EXPECT_EQ(prepared["materialTypeKey"], "ebook");
    EXPECT_EQ(prepared["copyCount"], 3);
    EXPECT_EQ(prepared["copyFields"], (Json{{"shelf", "A1"}}));
    EXPECT_TRUE(editor->values()["library_catalog_id"].is_null());
    auto* summary = editor->form()->findChild<QLabel*>("acquisition-handoff-summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), "Atlas · 3 · Create a catalog record");

    // The copies dialog refuses rows that do not number the quantity.
    EXPECT_THROW(copiesOptions[0].callbacks.saveCopyRows(copiesOptions[0].row, Json::array({Json::object()}), Json::object()),
                 AcquisitionException);

    // A changed quantity blocks the save until the copies are prepared again.
    type("quantity", "2");
    editor->save();
    EXPECT_EQ(editor->errorText(), "Choose the required record.");
    EXPECT_EQ(mutationCount(), 0u);
    editor->prepareCatalog(false);
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isSaving() && copiesOptions.size() == 2; }));
    ASSERT_TRUE(saveAndWait());
    const Mutation sent = lastMutation();
    EXPECT_EQ(sent.action, "handoff");
    EXPECT_EQ(sent.payload["quantity"], 2);
    EXPECT_EQ(sent.payload["receipt_line_id"], "a");
    EXPECT_EQ(sent.payload["catalog_payload"]["copyRows"].size(), 2u);
}

TEST_F(AcquisitionEditorTest, AnExistingRecordGetsOnlyTheNewCopiesAndAnotherLineDropsThePreparation) {
    picked = AcquisitionItem(Json{{"id", "cat-9"}, {"title", "Existing atlas"}});
    open("receipts", "handoff", acqReceipt({acqReceiptLine("a", 5, 2), acqReceiptLine("b", 4, 0)}));
    editor->prepareCatalog(true);
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isSaving() && editor->handoffRow(); }));
    EXPECT_EQ(picks, std::vector<std::string>{"catalogs"});
    EXPECT_TRUE(catalogRows.empty());
    EXPECT_EQ(copiesOptions.back().row.copyRows.size(), 3u) << "the record's own copies are not sent again";
    EXPECT_EQ(editor->values()["library_catalog_id"], "cat-9");
    EXPECT_EQ(editor->form()->findChild<QLabel*>("acquisition-handoff-summary")->text(),
              "Existing atlas · 3 · Choose an existing catalog record");

    editor->chooseReceiptLine("b");
    EXPECT_TRUE(editor->values()["catalog_payload"].is_null());
    EXPECT_FALSE(editor->handoffRow());
    EXPECT_EQ(editor->form()->findChild<QLabel*>("acquisition-handoff-summary"), nullptr);

    // Closing a dialog without saving changes nothing and frees the form.
    saveCopies = false;
    editor->prepareCatalog(true);
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isSaving() && copiesOptions.size() == 2; }));
    EXPECT_TRUE(editor->values()["catalog_payload"].is_null());
    EXPECT_TRUE(editor->form()->isEnabled());
}

TEST_F(AcquisitionEditorTest, AnOrderLineOfATypeTheCatalogueDoesNotOfferCannotBeHandedOff) {
    orderLineType = "globe";
    open("receipts", "handoff", acqReceipt({acqReceiptLine("a", 5, 2)}));
    editor->prepareCatalog(false);
    ASSERT_TRUE(processEventsUntil([&] { return !editor->isSaving() && !editor->errorText().isEmpty(); }));
    EXPECT_EQ(editor->errorText(), "Catalog handoff is unavailable. Review your library and catalog permissions.");
    EXPECT_TRUE(catalogRows.empty());
}

// On an Arabic screen the editor's title, the chosen vendor and the receipt lines start at the
// right, also when they hold Latin names.
TEST_F(AcquisitionEditorTest, ArabicFormsStartEveryLabelAtTheRightEdge) {
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    LocalizationScope::setLanguage("ar");
    struct Case {
        const char* resource;
        const char* mode;
        Json item;
    };
    const Case cases[] = {
        {"requests", "order", Json{{"id", "r1"}, {"vendor_id", "v1"}, {"vendor_name", "Atlas Books Ltd"}}},
        {"orders", "receive",
         Json{{"id", "o1"}, {"lines", Json::array({Json{{"id", "ol1"}, {"title", "Clean Code"}, {"quantity", 2}}})}}},
        {"orders", "cancel", Json{{"id", "o1"}, {"order_number", "PO-2026-0042"}}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(std::string(item.resource) + " " + item.mode);
        open(item.resource, item.mode, AcquisitionItem(item.item));
        editor->resize(900, 700);
        QCoreApplication::processEvents();
        const QStringList off = testing::labelsOffTheRightToLeftStartEdge(*editor);
        EXPECT_TRUE(off.isEmpty()) << off.join(QStringLiteral(" | ")).toStdString();
    }
    editor.reset();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    LocalizationScope::setLanguage("en");
}

TEST_F(AcquisitionEditorTest, SettingsAndViewShowTheRecordAsStored) {
    const AcquisitionItem settings(Json{{"id", "s"}, {"budget_policy", "advisory"}, {"allow_self_approval", true}});
    open("settings", "view", settings);
    EXPECT_EQ(editor->saveButton(), nullptr);
    EXPECT_FALSE(fieldOf<QCheckBox>("allow_self_approval")->isEnabled());
    EXPECT_TRUE(fieldOf<QCheckBox>("allow_self_approval")->isChecked());

    open("settings", "update", settings);
    fieldOf<QCheckBox>("allow_self_approval")->click();
    ASSERT_TRUE(saveAndWait());
    EXPECT_EQ(lastMutation().payload["allow_self_approval"], false);
    EXPECT_EQ(lastMutation().payload["budget_policy"], "advisory");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
