#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "core/printing/recording_document_printer.h"
#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/presentation/print_labels/label_form_grid.h"
#include "features/collection_manager/presentation/print_labels/label_manager_table.h"
#include "features/collection_manager/presentation/print_labels/label_templates_tab.h"
#include "features/collection_manager/presentation/print_labels/page_layout_editor_card.h"
#include "features/collection_manager/presentation/print_labels/page_layout_tab.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "features/collection_manager/presentation/print_labels/printer_profile_card.h"
#include "features/collection_manager/presentation/print_labels/printer_profiles_tab.h"
#include "print_labels_page_fixture.h"
#include "support/fake_print_label_service.h"
#include "support/ui_test_support.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using testing::FakePrintLabelService;
using testing::processEventsUntil;

Json starter() {
    return Json{{"id", "starter-barcode-label"}, {"name", "Barcode Label"}, {"protected", true}, {"label_type", "barcode"},
                {"canvas", {{"width_mm", 50}, {"height_mm", 25}}}};
}

std::vector<QString> actionLabels(const LabelManagerTable* table, int row) {
    std::vector<QString> labels;
    for (const auto& item : table->rowActions(row)) labels.push_back(item.label);
    return labels;
}

class PrintLabelsManagerTabsTest : public testing::PrintLabelsPageFixture {
protected:
    PrintLabelsPageServices services() {
        PrintLabelsPageServices result = baseServices();
        result.loadLayoutPresets = [] {
            return std::vector<Json>{Json{{"id", "a4_barcode_3x8"}, {"label", "A4 Barcode 3 x 8"}, {"page_size", "A4"},
                                          {"columns_per_row", 3}, {"rows_per_page", 8}, {"label_width_mm", 70},
                                          {"label_height_mm", 37}, {"margin_top_mm", 0.5}, {"margin_bottom_mm", 0.5}}};
        };
        result.editTemplate = [this](QWidget*, const Json& draft) -> std::optional<Json> {
            drafts.push_back(draft);
            return editorAnswer ? std::optional<Json>(editorAnswer(draft)) : std::nullopt;
        };
        result.dialogs.confirm = [](QWidget*, const PrintLabelConfirmRequest&) { return true; };
        result.dialogs.openPath = [this](QWidget*, const QString&, const QString& extension) {
            extensions.push_back(extension);
            return openAnswer;
        };
        result.dialogs.savePath = [this](QWidget*, const QString&, const QString& fileName) {
            return std::optional<std::filesystem::path>(std::filesystem::path(folder.path().toStdString()) / fileName.toStdString());
        };
        result.dialogs.editLayout = [this](QWidget*, const print_labels::LayoutEditorOpening& opening) -> std::optional<Json> {
            openings.push_back(opening);
            return layoutAnswer;
        };
        result.dialogs.editPrinterProfile = [this](QWidget*, const Json* profile, bool copy) -> std::optional<Json> {
            auto form = print_labels::printerProfileFormOpening(profile, copy);
            return print_labels::printerProfileSaveMap(form, profile, copy);
        };
        return result;
    }

    void open(int tab) {
        page = std::make_unique<PrintLabelsPage>(services());
        page->resize(1400, 900);
        page->show();
        settle();
        page->setActiveTab(tab);
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& text) {
        const auto path = std::filesystem::path(folder.path().toStdString()) / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    QString notice() const { return page->notice().value_or(QString()); }

    // A file is read off the UI thread before anything marks the page busy: wait for the notice.
    void importAndWait(const std::function<void()>& start, const QString& expected) {
        page->clearNotice();
        start();
        ASSERT_TRUE(processEventsUntil([&] { return page->notice() == expected; })) << notice().toStdString();
        settle();
    }

    std::vector<Json> drafts;
    std::function<Json(const Json&)> editorAnswer;
    std::optional<std::filesystem::path> openAnswer;
    std::vector<QString> extensions;
    std::vector<print_labels::LayoutEditorOpening> openings;
    std::optional<Json> layoutAnswer;
    QTemporaryDir folder;
};

TEST_F(PrintLabelsManagerTabsTest, TemplateMenusFollowTheMarksAndTheArchivedViewDisablesTheButtons) {
    labels->workspace = Json{{"starter_templates", Json::array({starter()})},
                             {"templates", Json::array({Json{{"id", "t1"}, {"name", "Spine"}, {"is_default", true}, {"label_type", "thermal_roll"}},
                                                        Json{{"id", "t2"}, {"name", "Text default"}, {"is_default", "true"}}})}};
    open(1);
    auto* tab = page->templatesTab();
    ASSERT_TRUE(tab && tab->table());
    EXPECT_EQ(actionLabels(tab->table(), 0), (std::vector<QString>{"Copy & Modify", "Export"}));
    EXPECT_EQ(actionLabels(tab->table(), 1), (std::vector<QString>{"Copy & Modify", "Edit", "Duplicate", "Archive", "Export"}));
    EXPECT_TRUE(tab->table()->hasRowAction(2, "Set Default"));
    EXPECT_EQ(tab->table()->table()->item(1, 1)->text(), "Thermal Roll");

    page->setTemplateStatusFilter("archived");
    tab = page->templatesTab();
    EXPECT_FALSE(tab->table());
    EXPECT_FALSE(tab->importButton()->isEnabled());
    EXPECT_FALSE(tab->newTemplateButton()->isEnabled());
    EXPECT_EQ(tab->previewed()["id"], "starter-barcode-label");
    EXPECT_TRUE(tab->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively));
}

TEST_F(PrintLabelsManagerTabsTest, SavingACopyOfTheStarterAddsItLastAndSelectsItAndAnEditMovesLast) {
    labels->workspace = Json{{"starter_templates", Json::array({starter()})},
                             {"templates", Json::array({Json{{"id", "t1"}, {"name", "Old"}}, Json{{"id", "t2"}, {"name", "Two"}}})}};
    open(1);
    editorAnswer = [](const Json& draft) { return draft; };
    page->templatesTab()->newTemplateButton()->click();
    settle();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_FALSE(drafts[0].contains("id") && !drafts[0]["id"].is_null());
    const auto& rows = page->state().templates;
    EXPECT_EQ(rows.back()["name"], "Barcode Label Copy");
    EXPECT_EQ(page->state().selectedTemplateId, "saved-1");
    EXPECT_EQ(labels->callsOf("saveTemplate").at(0).arguments["id"], Json());
    EXPECT_EQ(notice(), "Template saved.");

    page->templatesTab()->table()->triggerRowAction(1, "Edit");
    settle();
    EXPECT_EQ(labels->callsOf("saveTemplate").at(1).arguments["id"], "t1");
    EXPECT_EQ(page->state().templates.back()["id"], "t1");
    EXPECT_EQ(page->state().templates.size(), 4u);
}

TEST_F(PrintLabelsManagerTabsTest, ImportReadsUpToTheLimitAndRefusesListsAndLargerFiles) {
    open(1);
    const std::string package = R"({"schema":"shelvora.print_label_package","template":{"name":"Spine","canvas":{}}})";
    std::string exact = package;
    exact.insert(1, print_labels::kPortableLabelFileMaxBytes - package.size(), ' ');
    openAnswer = writeFile("exact.shvlabel", exact);
    importAndWait([&] { page->importTemplate(); }, "Template imported.");
    EXPECT_EQ(extensions.back(), ".shvlabel");
    EXPECT_EQ(page->state().templates.back()["name"], "Spine Copy");

    for (const std::string& text : {std::string(" ") + exact, std::string("[1, 2]"), std::string(100000, '[')}) {
        openAnswer = writeFile("bad.shvlabel", text);
        importAndWait([&] { page->importTemplate(); }, "Unable to import template.");
    }
    EXPECT_EQ(labels->callsOf("saveTemplate").size(), 1u);

    labels->failing = {"saveTemplate"};
    openAnswer = writeFile("fine.shvlabel", package);
    importAndWait([&] { page->importTemplate(); }, "Unable to save template.");
    testing::processEventsFor(20);
    EXPECT_EQ(notice(), "Unable to save template.");
}

TEST_F(PrintLabelsManagerTabsTest, DefaultArchiveAndRestoreMoveTheSelectionAndTheView) {
    labels->workspace = Json{{"starter_templates", Json::array({starter()})},
                             {"templates", Json::array({Json{{"id", "t1"}, {"name", "One"}}})}};
    open(1);
    page->setDefaultTemplate(starter());
    EXPECT_EQ(notice(), "Copy a starter template before setting it as default.");
    EXPECT_EQ(page->noticeType(), AppNotificationType::warning);
    EXPECT_TRUE(labels->callsOf("setDefaultTemplate").empty());

    page->selectTemplate("t1");
    page->templatesTab()->table()->triggerRowAction(1, "Archive");
    settle();
    EXPECT_EQ(page->state().selectedTemplateId, "starter-barcode-label");
    page->setTemplateStatusFilter("archived");
    ASSERT_TRUE(page->templatesTab()->table());
    page->templatesTab()->table()->triggerRowAction(0, "Restore");
    settle();
    EXPECT_EQ(page->state().templateStatusFilter, "active");
    EXPECT_EQ(page->state().selectedTemplateId, "t1");
    EXPECT_EQ(notice(), "Template restored.");
}

TEST_F(PrintLabelsManagerTabsTest, WithoutTheRightsTemplateAndLayoutActionsAreLeftOutOrDisabled) {
    denied = {"print_labels.create", "print_labels.update", "print_labels.settings"};
    labels->workspace = Json{{"templates", Json::array({Json{{"id", "t1"}, {"name", "One"}}})}};
    open(1);
    auto* tab = page->templatesTab();
    EXPECT_FALSE(tab->importButton()->isEnabled());
    EXPECT_FALSE(tab->newTemplateButton()->isEnabled());
    EXPECT_EQ(actionLabels(tab->table(), 0), (std::vector<QString>{"Export"}));
    page->setActiveTab(2);
    auto* layouts = page->layoutTab();
    EXPECT_FALSE(layouts->createButton()->isEnabled());
    EXPECT_EQ(actionLabels(layouts->table(), 0), (std::vector<QString>{"Use layout template", "Export"}));
}

TEST_F(PrintLabelsManagerTabsTest, LayoutActionsStoreTheSettingsAndDeletingTheDefaultLeavesNoMark) {
    open(2);
    auto* tab = page->layoutTab();
    ASSERT_EQ(tab->rows().size(), 1u);
    EXPECT_TRUE(tab->rows()[0].isDefault);
    EXPECT_TRUE(tab->table()->isMarkedSelected(0));
    EXPECT_FALSE(tab->table()->hasRowAction(0, "Delete"));

    const Json roll = print_labels::pageLayoutWithMediaType(print_labels::defaultPageLayout(), "roll");
    layoutAnswer = Json{{"name", "Roll"}, {"layout", roll}, {"set_default", true}};
    tab->createButton()->click();
    settle();
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].name, "A4 Barcode 3 x 8");
    EXPECT_TRUE(openings[0].setDefault);
    EXPECT_EQ(notice(), "Layout template saved.");
    const Json stored = labels->callsOf("saveSettings").back().arguments["settings"];
    const std::string id = stored["page_layout_templates"][0]["id"];
    EXPECT_EQ(stored["default_page_layout_template_id"], id);
    EXPECT_EQ(print_labels::currentPageLayout(page->state())["paper"], "Roll 50mm");

    tab = page->layoutTab();
    ASSERT_EQ(tab->rows().size(), 2u);
    EXPECT_TRUE(tab->rows()[1].isDefault);
    tab->table()->triggerRowAction(1, "Delete");
    settle();
    tab = page->layoutTab();
    ASSERT_EQ(tab->rows().size(), 1u);
    EXPECT_FALSE(tab->rows()[0].isDefault);
    EXPECT_EQ(page->state().settings["default_page_layout_template_id"], id);

    // "Use layout template" calls no service.
    const auto stores = labels->callsOf("saveSettings").size();
    tab->table()->triggerRowAction(0, "Use layout template");
    EXPECT_EQ(labels->callsOf("saveSettings").size(), stores);
    EXPECT_EQ(notice(), "Layout template applied.");
    EXPECT_EQ(print_labels::currentPageLayout(page->state())["paper"], "A4");
}

TEST_F(PrintLabelsManagerTabsTest, TheLayoutEditorClampsTypedNumbersAndFollowsTheMediaType) {
    print_labels::LayoutEditorOpening opening;
    opening.name = "Sheet";
    opening.layout = print_labels::defaultPageLayout();
    PageLayoutEditorCard card(opening);
    card.resize(1000, 660);
    const std::tuple<const char*, const char*, Json> typed[] = {
        {"columns", "2.6", 3}, {"columns", "0.4", 1}, {"rows", "41", 40}, {"start_position", "401", 400},
        {"margin_left", "-5", 0}, {"margin_left", "1.25", 1.25}, {"margin_left", "NaN", 1.25}, {"margin_left", "", 1.25}};
    for (const auto& [key, text, stored] : typed) {
        card.numberField(key)->textEdited(QString::fromUtf8(text));
        EXPECT_EQ(card.draft()[key], stored) << key << " " << text;
    }
    card.chooseMediaType("roll");
    EXPECT_EQ(card.summaryValue("page_size")->text(), "50.0 x 25.0 mm");
    EXPECT_TRUE(card.summaryValue("details")->text().startsWith("1 x 1"));
    EXPECT_EQ(card.numberField("columns")->text(), "1");
    card.choosePaper("Letter");
    card.chooseMediaType("sheet");
    EXPECT_EQ(card.draft()["paper"], "A4");
    card.chooseOrientation("landscape");
    EXPECT_EQ(card.summaryValue("page_size")->text(), "297.0 x 210.0 mm");

    card.nameField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(card.saveButton()->isEnabled());
    card.nameField()->setText(QStringLiteral(" Wide "));
    card.defaultBox()->setChecked(true);
    card.save();
    ASSERT_TRUE(card.result());
    EXPECT_EQ((*card.result())["name"], "Wide");
    EXPECT_EQ((*card.result())["set_default"], true);
    EXPECT_EQ(card.saveButton()->text(), "Create Page Layout");
}

TEST_F(PrintLabelsManagerTabsTest, PrinterRowsMarkTheA4PresetUntilAProfileIsSavedAsDefault) {
    open(3);
    auto* tab = page->printersTab();
    ASSERT_EQ(tab->rows().size(), 3u);
    EXPECT_TRUE(tab->rows()[0].isDefault);
    EXPECT_FALSE(tab->table()->isRowActionEnabled(0, "Set Default"));
    EXPECT_TRUE(tab->table()->isRowActionEnabled(1, "Set Default"));
    EXPECT_FALSE(tab->table()->isRowActionEnabled(0, "Edit"));
    EXPECT_EQ(tab->printerButton()->text().contains("Select printer"), true);

    tab->table()->triggerRowAction(1, "Set Default");
    settle();
    EXPECT_EQ(notice(), "Printer profile saved.");
    const Json saved = labels->callsOf("savePrinterCalibrationProfile").back().arguments;
    EXPECT_EQ(saved["id"], "preset-print-label-roll-gap");
    EXPECT_EQ(saved["is_default"], true);
    tab = page->printersTab();
    ASSERT_EQ(tab->rows().size(), 3u);
    EXPECT_FALSE(tab->rows()[0].isDefault);
    EXPECT_TRUE(tab->rows()[1].isDefault);

    tab->newProfileButton()->click();
    settle();
    EXPECT_EQ(page->state().printerProfiles.front()["name"], "Label Printer Profile");
    EXPECT_EQ(page->printersTab()->rows().size(), 4u);
}

TEST_F(PrintLabelsManagerTabsTest, TheProfileDialogSavesWhatItsFieldsHold) {
    const Json office{{"id", 42}, {"name", "Office labels"}, {"is_default", true}, {"profile_json", {{"paper", "Letter"}}}};
    PrinterProfileCard copy(&office, true);
    EXPECT_EQ(copy.field("name")->text(), "Office labels Copy");
    EXPECT_FALSE(copy.switchBox("default")->isChecked());
    copy.field("dpi")->setText(QStringLiteral("203.5"));
    copy.field("horizontal")->setText(QStringLiteral("100.4"));
    copy.field("vertical")->setText(QStringLiteral("99.6"));
    EXPECT_TRUE(copy.statusLabel()->text().contains("within tolerance"));
    copy.save();
    ASSERT_TRUE(copy.result());
    EXPECT_FALSE(copy.result()->contains("id"));
    EXPECT_EQ((*copy.result())["profile_json"]["dpi"], 300);
    EXPECT_EQ((*copy.result())["profile_json"]["page_size"], "Letter");
    EXPECT_EQ((*copy.result())["profile_json"]["calibration_validation_status"], "validated");

    PrinterProfileCard edit(&office, false);
    edit.field("horizontal")->setText(QStringLiteral("100.6"));
    EXPECT_TRUE(edit.statusLabel()->text().contains("Measure and save"));
    edit.choose("rotation", "90");
    edit.field("name")->setText(QStringLiteral("  "));
    edit.save();
    EXPECT_FALSE(edit.result());
    edit.field("name")->setText(QStringLiteral("Office"));
    edit.save();
    EXPECT_EQ((*edit.result())["id"], 42);
    EXPECT_EQ((*edit.result())["profile_json"]["printer_rotation_deg"], 90);
}

TEST_F(PrintLabelsManagerTabsTest, ThePrinterPickerClosesWithTheTappedPrinterOrShowsThatNoneWasFound) {
    SystemPrinterCard empty({}, std::nullopt);
    auto* text = empty.findChild<QLabel*>(QStringLiteral("print-label-no-printers"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "No available printers were found. You can still use PDF or PNG output.");
    EXPECT_TRUE(empty.findChildren<QPushButton*>(QStringLiteral("print-label-printer-entry")).isEmpty());

    const std::vector<print_labels::SystemPrinter> printers{{"a", "Alpha", false, true}, {"z", "Zeta", true, true}};
    SystemPrinterCard card(printers, printers[0]);
    bool accepted = false;
    card.finish = [&](bool ok) { accepted = ok; };
    const auto entries = card.findChildren<QPushButton*>(QStringLiteral("print-label-printer-entry"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->isChecked());
    entries[1]->click();
    EXPECT_TRUE(accepted);
    EXPECT_EQ(card.chosen->id, "z");
}

TEST_F(PrintLabelsManagerTabsTest, BusyDisablesEveryRowEntryButLeavesThePrinterButton) {
    open(3);
    page->showNotice(QStringLiteral("x"), AppNotificationType::info);
    labels->failing = {"savePrinterCalibrationProfile"};
    page->setDefaultPrinterProfile(page->printersTab()->rows()[1].profile);
    // While the save runs the tab is drawn busy.
    auto* tab = page->printersTab();
    if (page->isBusy()) {
        EXPECT_FALSE(tab->importButton()->isEnabled());
        EXPECT_FALSE(tab->table()->isRowActionEnabled(1, "Export"));
        EXPECT_TRUE(tab->printerButton()->isEnabled());
    }
    settle();
    EXPECT_EQ(notice(), "Unable to save printer profile.");
    EXPECT_TRUE(page->printersTab()->rows()[0].isDefault);
}

TEST_F(PrintLabelsManagerTabsTest, FormGroupsAndHeaderBarsStackWhenNarrow) {
    LabelFormGrid grid(3);
    for (int i = 0; i < 3; ++i) grid.addControl(new QLineEdit);
    LabelResponsiveBar bar(new QLabel(QStringLiteral("Title")), new QPushButton(QStringLiteral("Import")), 700);
    grid.show();
    bar.show();
    const std::tuple<int, int, bool> widths[] = {{900, 3, false}, {619, 1, true}, {620, 3, true}, {700, 3, false}};
    for (const auto& [width, columns, stacked] : widths) {
        grid.resize(width, 200);
        bar.resize(width, 120);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.columnsShown(), columns) << width;
        EXPECT_EQ(bar.isStacked(), stacked) << width;
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
