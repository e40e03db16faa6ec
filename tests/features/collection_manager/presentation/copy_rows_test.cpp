#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/app_select_field.h"
#include "features/collection_manager/presentation/copy_rows/accession_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/barcode_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_table.h"
#include "features/collection_manager/presentation/copy_rows/numbering_dialog_parts.h"
#include "features/collection_manager/presentation/copy_rows/numbering_settings_fields.h"
#include "features/collection_manager/presentation/entry_forms/controlled_entry_text_field.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> cardFields() {
    return {Json{{"key", "accessionNumber"}, {"label", "Accession Number"}, {"type", "Text"}},
            Json{{"key", "barcode"}, {"label", "Barcode"}, {"type", "Text"}},
            Json{{"key", "shelfLocation"}, {"label", "Shelf Location"}, {"type", "Text"}},
            Json{{"key", "status"}, {"label", "Status"}, {"type", "Dropdown"}}};
}

Json threeCopies() {
    return Json::parse(R"({"copyFields": {"standard": {"shelfLocation": "A-1", "status": "Available"}},
        "copyCount": 3, "copyRows": [
            {"libraryId": "L1", "shelfLocation": "A-1", "status": "Available"},
            {"libraryId": "L1", "shelfLocation": "B-7", "status": "Available"},
            {"libraryId": "L1", "shelfLocation": "A-1", "status": "Available"}]})");
}

AddItemCopyRows::Setup oneLibrary() {
    AddItemCopyRows::Setup setup;
    setup.libraries = {{"L1", "Main Library"}};
    setup.activeLibraryId = "L1";
    setup.previewAvailable = true;
    return setup;
}

QLineEdit* lineOf(CompactCopyField* cell) { return qobject_cast<QLineEdit*>(cell->focusTarget()); }

class CopyRowsUiTest : public testing::UiStateFixture {};

}  // namespace

TEST_F(CopyRowsUiTest, CountFieldClampsAndStepButtonsStopAtTheEnds) {
    AddItemCopyRows rows(oneLibrary(), threeCopies(), {}, {});
    CopyRowsCard card(rows, {.title = "Copy Information", .copyFields = cardFields()});
    card.resize(1000, 800);
    QLineEdit* count = card.countField();
    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "0");
    EXPECT_EQ(rows.copyCount(), 3);  // 0 changes nothing while typing
    QTest::keyClick(count, Qt::Key_Return);
    EXPECT_EQ(rows.copyCount(), 1);
    EXPECT_EQ(count->text(), "1");
    EXPECT_FALSE(card.decreaseButton()->isEnabled());

    count->setFocus();
    count->selectAll();
    QTest::keyClicks(count, "9999");
    EXPECT_EQ(count->text(), "999");  // at most three digits
    EXPECT_EQ(rows.copyCount(), 999);
    card.refresh();
    EXPECT_FALSE(card.increaseButton()->isEnabled());
    QTest::keyClick(count, Qt::Key_Down);
    EXPECT_EQ(rows.copyCount(), 998);
    // Only the rows in view have widgets.
    EXPECT_LT(card.table()->builtRows().size(), 30u);
}

TEST_F(CopyRowsUiTest, SharedShelfChangeKeepsARowsOwnValueUntilAppliedToAll) {
    AddItemCopyRows rows(oneLibrary(), threeCopies(), {}, {});
    CopyRowsCard card(rows, {.title = "Copy Information",
                             .copyFields = cardFields(),
                             .confirmApplyToAll = [](QWidget*) { return true; }});
    card.resize(1000, 800);
    AppAutocompleteField* shelf = card.sharedCell("shelfLocation")->shelfField();
    ASSERT_NE(shelf, nullptr);
    shelf->input()->selectAll();
    QTest::keyClicks(shelf->input(), "C-3");
    const Json current = rows.rows();
    EXPECT_EQ(current[0]["shelfLocation"], "C-3");
    EXPECT_EQ(current[1]["shelfLocation"], "B-7");
    EXPECT_EQ(current[2]["shelfLocation"], "C-3");
    ASSERT_TRUE(card.applyToAllButton("shelfLocation")->isVisibleTo(&card));
    EXPECT_FALSE(card.applyToAllButton("barcode")->isVisibleTo(&card));
    card.applyToAllButton("shelfLocation")->click();
    EXPECT_EQ(rows.rows()[1]["shelfLocation"], "C-3");
    EXPECT_FALSE(card.applyToAllButton("shelfLocation")->isVisibleTo(&card));
    // The library column is there because there is a library to choose.
    EXPECT_EQ(card.columns().front()["key"], "libraryId");
}

TEST_F(CopyRowsUiTest, EnterInTheLastRowAddsARowAndMovesDown) {
    AddItemCopyRows rows(oneLibrary(), threeCopies(), {}, {});
    CopyRowsCard card(rows, {.title = "Copy Information", .copyFields = cardFields()});
    card.resize(1000, 800);
    card.show();
    card.activateWindow();
    testing::processEventsFor(50);
    CompactCopyField* last = card.table()->cell(2, "barcode");
    ASSERT_NE(last, nullptr);
    lineOf(last)->setFocus();
    QTest::keyClicks(lineOf(last), "4006381333931");
    QTest::keyClick(lineOf(last), Qt::Key_Return);
    ASSERT_TRUE(testing::processEventsUntil([&] { return rows.copyCount() == 4 && card.table()->cell(3, "barcode"); }));
    ASSERT_TRUE(testing::processEventsUntil([&] { return lineOf(card.table()->cell(3, "barcode"))->hasFocus(); }));
    EXPECT_EQ(rows.rows()[2]["barcode"], "4006381333931");
    EXPECT_EQ(rows.rows()[3].value("barcode", ""), "");
    QTest::keyClicks(lineOf(card.table()->cell(3, "barcode")), "555");
    EXPECT_EQ(rows.rows()[3]["barcode"], "555");
}

TEST_F(CopyRowsUiTest, RetypingAfterASaveErrorKeepsTheEditorAndEveryCharacter) {
    for (const char* key : {"accessionNumber", "barcode"}) {
        SCOPED_TRACE(key);
        AddItemCopyRows rows(oneLibrary(), threeCopies(), {}, {});
        rows.copyFieldErrors()[std::string("1.") + key] = "This value is already used by another copy.";
        CopyRowsCard card(rows, {.title = "Copy Information", .copyFields = cardFields()});
        card.resize(1000, 800);
        card.show();
        card.activateWindow();
        card.refresh();
        testing::processEventsFor(50);
        CompactCopyField* cell = card.table()->cell(1, key);
        ASSERT_NE(cell, nullptr);
        lineOf(cell)->setFocus();
        // The first character clears the row's error, and the rows lose their error height.
        QTest::keyClicks(lineOf(cell), "ACC-0042");
        testing::processEventsFor(30);
        EXPECT_TRUE(rows.copyFieldErrors().empty());
        EXPECT_EQ(card.table()->cell(1, key), cell) << "the row kept its editor";
        EXPECT_TRUE(lineOf(cell)->hasFocus());
        EXPECT_EQ(rows.rows()[1][key], "ACC-0042");
        EXPECT_EQ(lineOf(cell)->text(), QStringLiteral("ACC-0042"));
    }
}

TEST_F(CopyRowsUiTest, AShortPreviewBlocksSaveAndALatePreviewIsIgnored) {
    const auto accession = EntryAccessionSettings{}.copyWith({.autoGenerate = true, .prefix = "LIB"});
    AddItemCopyRows rows(oneLibrary(), threeCopies(), accession, {});
    std::atomic<int> calls{0};
    std::atomic<bool> releaseFirst{false};
    CopyRowsCard card(rows, {.title = "Copy Information",
                             .copyFields = cardFields(),
                             .previewNumbers = [&](const AddItemCopyRows::PreviewRequest& request) {
                                 const int call = ++calls;
                                 if (call == 1) {
                                     while (!releaseFirst) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                     return std::vector<std::string>{"OLD-1", "OLD-2", "OLD-3", "OLD-4"};
                                 }
                                 std::vector<std::string> numbers;
                                 for (std::size_t i = 0; i < request.values["copyRows"].size(); ++i) {
                                     numbers.push_back("NEW-" + std::to_string(i + 1));
                                 }
                                 if (call == 3) numbers.pop_back();  // one number short
                                 return numbers;
                             }});
    card.stepCount(1);  // 4 rows: the first preview hangs
    ASSERT_TRUE(testing::processEventsUntil([&] { return calls == 1; }));
    card.stepCount(-1);  // 3 rows: the second preview answers at once
    ASSERT_TRUE(testing::processEventsUntil([&] { return !rows.previewLoading(); }));
    releaseFirst = true;
    testing::processEventsFor(100);
    EXPECT_EQ(rows.rows()[0]["accessionNumber"], "NEW-1");  // the late answer changed nothing
    EXPECT_FALSE(rows.saveBlockedByPreview());

    card.stepCount(1);
    ASSERT_TRUE(testing::processEventsUntil([&] { return !rows.previewLoading(); }));
    EXPECT_TRUE(rows.previewFailed());
    EXPECT_TRUE(rows.saveBlockedByPreview());
    EXPECT_TRUE(card.previewMessage()->text().startsWith("Unable to confirm the next accession number."));
}

TEST_F(CopyRowsUiTest, CellPicksItsControlAndMarksGeneratedNumbers) {
    const Json statusField = {{"key", "status"}, {"type", "Dropdown"}, {"options", {"Available", "Under Repair"}}};
    CompactCopyField status({.field = statusField, .value = "under_repair"});
    ASSERT_NE(status.select(), nullptr);
    EXPECT_EQ(status.select()->value(), QString("Under Repair"));
    CompactCopyField unknown({.field = statusField, .value = "Missing"});
    EXPECT_EQ(unknown.select()->items().front().value, QString("Missing"));
    EXPECT_EQ(unknown.select()->value(), QString("Missing"));

    const Json items = {{"key", "kind"}, {"type", "Dropdown"},
                        {"optionItems", {Json{{"value", " "}, {"label", "Blank"}}, Json{{"value", "a"}, {"label", "A"}}}}};
    EXPECT_EQ(CompactCopyField({.field = items, .value = ""}).select()->items().size(), 1u);

    CompactCopyField shelf({.field = Json{{"key", "shelfLocation"}, {"type", "Text"}}, .value = "A-1"});
    EXPECT_EQ(shelf.kind(), "shelf");

    std::vector<Json> reported;
    CompactCopyField check({.field = Json{{"key", "signed"}, {"type", "Checkbox"}}, .value = "true",
                            .onChanged = [&](const Json& value) { reported.push_back(value); }});
    EXPECT_TRUE(check.checkBox()->isChecked());
    check.checkBox()->click();
    EXPECT_EQ(reported, std::vector<Json>{Json(false)});

    const auto generating = EntryAccessionSettings{}.copyWith({.autoGenerate = true});
    CompactCopyField accession({.field = Json{{"key", "accessionNumber"}}, .value = "LIB-1", .accession = generating});
    EXPECT_TRUE(accession.isGenerated());
    EXPECT_TRUE(lineOf(&accession)->isReadOnly());
    EXPECT_NE(accession.findChild<QLabel*>("accession-auto-badge"), nullptr);
    CompactCopyField manual({.field = Json{{"key", "accessionNumber"}}, .value = "LIB-1"});
    EXPECT_FALSE(lineOf(&manual)->isReadOnly());
    EXPECT_EQ(manual.findChild<QLabel*>("accession-auto-badge"), nullptr);
}

TEST_F(CopyRowsUiTest, FileCellReportsOnlyAllowedFiles) {
    CopyCellContext context;
    QString next = "/home/u/Manual.PDF";
    context.chooseFile = [&](QWidget*, const QStringList& extensions) -> std::optional<QString> {
        EXPECT_EQ(extensions, QStringList({"pdf"}));
        return next;
    };
    std::vector<Json> reported;
    CompactCopyField file({.field = Json{{"key", "chooseFile"}, {"label", "File"}, {"type", "File"},
                                         {"acceptedExtensions", {".pdf"}}},
                           .value = "",
                           .onChanged = [&](const Json& value) { reported.push_back(value); },
                           .context = &context});
    file.fileButton()->click();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0]["extension"], "pdf");
    EXPECT_FALSE(reported[0]["resourceKey"].get<std::string>().empty());
    EXPECT_EQ(file.fileButton()->text(), "Manual.PDF");
    next = "/home/u/archive.tar.gz";
    file.fileButton()->click();
    EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CopyRowsUiTest, AccessionDialogSavesOnlyRealChangesAndKeepsEntriesOnFailure) {
    const auto settings = EntryAccessionSettings{}.copyWith({.autoGenerate = true, .prefix = "LIB"});
    std::vector<EntryAccessionSettings> saves;
    std::optional<QString> answer = QString("Accession settings changed in another session. Reload and try again.");
    AccessionSettingsDialog dialog(settings, "Science", false,
                                   [&](const EntryAccessionSettings& s, AccessionSettingsDialog::SaveDone done) {
                                       saves.push_back(s);
                                       done(answer);
                                   });
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.previewText(), "LIB-SCIE-00001");
    EXPECT_FALSE(dialog.modeSelector()->isEnabled());  // no permission to change the mode
    auto texts = dialog.findChildren<SettingsTextField*>();
    ASSERT_EQ(texts.size(), 3u);
    QTest::keyClicks(texts[0]->input(), " ");  // a trailing space is no change
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    texts[2]->input()->selectAll();
    QTest::keyClicks(texts[2]->input(), "/");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.previewText(), "LIB/SCIE/00001");

    auto numbers = dialog.findChildren<SettingsNumberField*>();
    ASSERT_EQ(numbers.size(), 3u);
    numbers[1]->input()->selectAll();
    QTest::keyClicks(numbers[1]->input(), "15");
    EXPECT_EQ(dialog.draft().totalDigits, 12);
    emit numbers[1]->input()->editingFinished();
    EXPECT_EQ(numbers[1]->input()->text(), "12");  // the box shows the value in use

    dialog.saveButton()->click();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(dialog.isSaving());
    EXPECT_TRUE(dialog.errorBanner()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.errorBanner()->text().contains("Could not save. Your entries are preserved."));
    EXPECT_TRUE(dialog.errorBanner()->text().contains("changed in another session"));
    EXPECT_EQ(dialog.draft().separator, "/");
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    answer.reset();
    dialog.saveButton()->click();
    ASSERT_TRUE(dialog.savedSettings());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CopyRowsUiTest, AccessionDialogHidesFieldsInManualModeAndBlocksClosingWhileSaving) {
    AccessionSettingsDialog::SaveDone pending;
    AccessionSettingsDialog dialog(EntryAccessionSettings{}.copyWith({.autoGenerate = true}), "", true,
                                   [&](const EntryAccessionSettings&, AccessionSettingsDialog::SaveDone done) {
                                       pending = std::move(done);
                                   });
    dialog.modeSelector()->segment(0)->click();
    EXPECT_FALSE(dialog.autoSection()->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    dialog.modeSelector()->segment(1)->click();
    EXPECT_TRUE(dialog.autoSection()->isVisibleTo(&dialog));
    dialog.findChildren<SettingsTextField*>()[0]->input()->setText("X");
    emit dialog.findChildren<SettingsTextField*>()[0]->input()->textEdited("X");
    dialog.saveButton()->click();
    EXPECT_TRUE(dialog.isSaving());
    EXPECT_EQ(dialog.saveButton()->text(), "Saving...");
    dialog.reject();
    EXPECT_TRUE(dialog.isSaving());  // cannot be dismissed while saving
    pending(std::nullopt);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(CopyRowsUiTest, BarcodeDialogPreviewsAndAnswersOnlyOnSave) {
    BarcodeSettingsDialog fromAccession(EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .source = "accession"}), " ");
    EXPECT_EQ(fromAccession.previewText(), "Same as accession number");
    EXPECT_FALSE(fromAccession.sequenceSection()->isVisibleTo(&fromAccession));
    fromAccession.reject();
    EXPECT_FALSE(fromAccession.savedSettings());

    BarcodeSettingsDialog sequence(EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .prefix = "BC"}), "");
    auto numbers = sequence.findChildren<SettingsNumberField*>();
    numbers[1]->input()->selectAll();
    QTest::keyClicks(numbers[1]->input(), "30");
    EXPECT_EQ(sequence.draft().totalDigits, 24);
    sequence.saveButton()->click();
    ASSERT_TRUE(sequence.savedSettings());
    EXPECT_EQ(sequence.savedSettings()->totalDigits, 24);
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
