// The Print Labels page over sample lists, its dialogs and the magnified preview, for looking at
// them and for screenshots. Not a test; nothing is stored.
//   print_labels_gallery [--scene page|generate|source|confirm|rename|magnify|templates|layouts|printers|
//                                 layout-editor|profile|picker]
//                        [--theme light|dark] [--lang en|bn|ar] [--width W] [--height H] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QPushButton>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/printing/document_printer.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/domain/print_labels/print_labels_page_texts.h"
#include "features/collection_manager/presentation/print_labels/label_preview_panel.h"
#include "features/collection_manager/presentation/print_labels/print_labels_dialogs.h"
#include "features/collection_manager/presentation/print_labels/page_layout_editor_card.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "features/collection_manager/presentation/print_labels/printer_profile_card.h"
#include "gallery_grab.h"
#include "support/fake_print_label_service.h"

using namespace shelvora;
using print_labels::Json;

namespace {

class GalleryPrinter final : public DocumentPrinter {
public:
    std::unique_ptr<PrinterSession> openWithDialog(const QString&, const pdf::PageFormat&) override { return nullptr; }
    std::unique_ptr<PrinterSession> openDirect(const PrinterTarget&, const QString&, const pdf::PageFormat&) override {
        return nullptr;
    }
    std::vector<PrinterTarget> printers() override {
        PrinterTarget zebra;
        zebra.name = QStringLiteral("Zebra ZD421 Front Desk");
        zebra.isDefault = true;
        return {zebra};
    }
    void share(const QByteArray&, const QString&) override {}
};

Json galleryWorkspace() {
    Json lists = Json::array();
    const char* names[] = {"New arrivals - week 51", "Reference spine labels", "Periodicals December", "Donations shelf B2"};
    const char* sources[] = {"collections", "collections", "periodicals", "collections"};
    const int counts[] = {42, 18, 12, 7};
    for (int i = 0; i < 4; ++i) {
        lists.push_back(Json{{"id", "L" + std::to_string(i + 1)}, {"name", names[i]}, {"items_count", counts[i]},
                             {"source_type", sources[i]},
                             {"last_generated_at", i == 1 ? "2026-12-12T10:24:00" : ""}});
    }
    Json starters = Json::array({Json{{"id", "starter-barcode-label"}, {"name", "Barcode Label"}, {"protected", true}},
                                 Json{{"id", "starter-spine-label"}, {"name", "Spine Label"}, {"protected", true},
                                      {"label_type", "spine"}, {"canvas", {{"width_mm", 25}, {"height_mm", 38}}}}});
    Json templates = Json::array(
        {Json{{"id", "t1"}, {"name", "Accession with QR"}, {"label_type", "accession"}, {"is_default", true},
              {"canvas", {{"width_mm", 62.5}, {"height_mm", 29}, {"safe_margin_mm", 1.26}}}},
         Json{{"id", "t2"}, {"name", "Thermal roll shelf mark"}, {"label_type", "thermal_roll"}},
         Json{{"id", "t3"}, {"name", "Old reference label"}, {"status", "archived"}}});
    const Json roll = Json{{"paper", "Roll 50mm"}, {"columns", 1}, {"rows", 1}};
    Json settings{{"page_layout_templates", Json::array({Json{{"id", "layout-1"}, {"name", "Front desk roll"}, {"layout", roll}}})},
                  {"default_page_layout_template_id", "layout-1"}, {"page_layout", roll}};
    Json profiles = Json::array({Json{{"id", "p1"}, {"name", "Zebra front desk"}, {"is_default", true},
                                      {"profile_json", {{"page_size", "Roll 50mm"}, {"media_type", "roll"}, {"dpi", 203}}}}});
    return Json{{"starter_templates", starters}, {"templates", templates}, {"label_lists", lists},
                {"settings", settings}, {"printer_calibration_profiles", profiles}};
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "page, generate, source, confirm, rename, magnify or empty-tab", "scene", "page"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "Window width.", "width", "1440"},
                       {"height", "Window height.", "height", "900"},
                       {"grab", "Write a PNG and quit.", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const auto& texts = print_labels::printLabelsPageTexts(LocalizationScope::current().language());

    auto labels = std::make_shared<testing::FakePrintLabelService>();
    labels->workspace = galleryWorkspace();
    labels->details["L1"] = {Json{{"title", "The Left Hand of Darkness"}, {"accession_number", "GEN-00421"},
                                  {"barcode_value", "GEN-00421"}}};
    PrintLabelsPageServices services;
    services.labels = [labels] { return std::static_pointer_cast<PrintLabelService>(labels); };
    services.printer = std::make_shared<GalleryPrinter>();
    services.dialogs.savePath = [](QWidget*, const QString&, const QString&) { return std::optional<std::filesystem::path>(); };
    labels->createdJob = Json{{"id", "job-1"}, {"status", "queued"}, {"total", 42}, {"output_type", "pdf"}};
    labels->jobAnswers = {Json{{"id", "job-1"}, {"status", "completed"}, {"total", 42}, {"processed", 42},
                               {"progress", 100}, {"output_type", "pdf"}, {"success", 42}, {"failed", 0}}};

    QWidget window;
    window.resize(parser.value("width").toInt(), parser.value("height").toInt());
    const QString scene = parser.value("scene");
    QWidget* shown = nullptr;
    const int tab = scene == QLatin1String("templates") ? 1 : scene == QLatin1String("layouts") ? 2 : scene == QLatin1String("printers") ? 3 : 0;
    labels->scopedProfiles = print_labels::labelObjectEntries(labels->workspace["printer_calibration_profiles"]);
    services.loadLayoutPresets = [] {
        return std::vector<Json>{Json{{"id", "a4_barcode_3x8"}, {"label", "A4 Barcode 3 x 8 (70 x 37 mm)"}, {"page_size", "A4"},
                                      {"columns_per_row", 3}, {"rows_per_page", 8}, {"label_width_mm", 70}, {"label_height_mm", 37},
                                      {"margin_top_mm", 0.5}, {"margin_bottom_mm", 0.5}},
                                 Json{{"id", "a4_3x7_63_5x38_1"}, {"label", "A4 3 x 7 (63.5 x 38.1 mm)"}, {"page_size", "A4"},
                                      {"columns_per_row", 3}, {"rows_per_page", 7}, {"label_width_mm", 63.5}, {"label_height_mm", 38.1},
                                      {"horizontal_gap_mm", 2.5}, {"margin_top_mm", 15.15}, {"margin_left_mm", 7.25},
                                      {"margin_right_mm", 7.25}, {"margin_bottom_mm", 15.15}}};
    };
    if (scene == QLatin1String("page") || tab > 0) {
        auto* page = new PrintLabelsPage(services, std::string("L1"), &window);
        page->resize(window.size());
        if (tab > 0) {
            QTimer::singleShot(300, page, [page, tab] { page->setActiveTab(tab); });
        } else {
            // A finished run over the opened list, its PDF not saved.
            QTimer::singleShot(300, page, [page] { page->generateLabels("pdf"); });
        }
        shown = &window;
    } else if (scene == QLatin1String("magnify")) {
        const Json samples = print_labels::builtInPreviewSamples();
        auto* dialog = new LabelPreviewDialog({samples["ideal"], samples["min"], samples["max"]}, std::nullopt,
                                              print_labels::builtInBarcodeTemplate(), &window);
        dialog->setModal(false);
        dialog->show();
        shown = dialog;
    } else {
        PrintLabelDialogCard* card = nullptr;
        if (scene == QLatin1String("layout-editor")) {
            print_labels::LayoutEditorOpening opening;
            opening.name = "A4 barcode 3 x 8";
            opening.layout = print_labels::defaultPageLayout();
            opening.setDefault = true;
            card = new PageLayoutEditorCard(opening, &window);
            card->setFixedWidth(980);
        } else if (scene == QLatin1String("profile")) {
            const Json profile{{"id", "p1"}, {"name", "Zebra front desk"}, {"is_default", true},
                               {"profile_json", {{"page_size", "Roll 50mm"}, {"media_type", "roll"}, {"dpi", 203},
                                                 {"measured_horizontal_ruler_mm", 100.2}, {"measured_vertical_ruler_mm", 99.8}}}};
            card = new PrinterProfileCard(&profile, false, &window);
            card->setFixedWidth(1080);
        } else if (scene == QLatin1String("picker")) {
            const std::vector<print_labels::SystemPrinter> printers{{"zebra", "Zebra ZD421 Front Desk", true, true},
                                                                    {"hp", "HP LaserJet M404 Office", false, true},
                                                                    {"brother", "Brother QL-820NWB", false, true}};
            card = new SystemPrinterCard(printers, printers[1], &window);
            card->setFixedWidth(520);
        } else if (scene == QLatin1String("generate")) {
            PrintLabelGenerateRequest request;
            request.initialOutput = "print";
            request.labelTemplate = print_labels::builtInBarcodeTemplate();
            request.pageLayout = print_labels::defaultPageLayout();
            request.listName = "New arrivals - week 51";
            request.itemCount = 42;
            request.selectedPrinter = [] { return std::optional<print_labels::SystemPrinter>({"zebra", "Zebra ZD421 Front Desk", true, true}); };
            card = new PrintLabelGenerateCard(request, &window);
            card->setFixedWidth(700);
        } else if (scene == QLatin1String("source")) {
            card = new LabelListSourceCard(&window);
            card->setFixedWidth(480);
        } else if (scene == QLatin1String("rename")) {
            card = new LabelListNameCard(QStringLiteral("New arrivals - week 51"),
                                         QString::fromUtf8(texts.renameTitle.data(), texts.renameTitle.size()), &window);
            card->setFixedWidth(460);
        } else {
            PrintLabelConfirmRequest request{QString::fromUtf8(texts.deleteListTitle.data(), texts.deleteListTitle.size()),
                                             QString::fromUtf8(texts.deleteListMessage.data(), texts.deleteListMessage.size()),
                                             QString::fromUtf8(texts.deleteAction.data(), texts.deleteAction.size()), true};
            card = new PrintLabelConfirmCard(request, &window);
            card->setFixedWidth(460);
        }
        card->adjustSize();
        card->setWindowFlag(Qt::Window);
        card->show();
        shown = card;
    }
    window.show();
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, shown, parser.value("grab"), 900);
    return app.exec();
}
