// A window showing the add-item copy rows card with three copies, or one of the numbering
// dialogs, for looking at them and for screenshots. Not a test.
//   copy_rows_gallery [--scene card|accession|barcode] [--theme light|dark] [--lang en|bn|ar]
//                     [--width 1100] [--grab out.png]
#include <QApplication>
#include <QCommandLineParser>
#include <QVBoxLayout>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"

#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/domain/add_item_copy_rows.h"
#include "features/collection_manager/domain/copy_rows_texts.h"
#include "features/collection_manager/presentation/copy_rows/accession_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/barcode_settings_dialog.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

std::vector<Json> galleryCopyFields() {
    return {Json{{"key", "accessionNumber"}, {"type", "Text"}, {"required", true}},
            Json{{"key", "barcode"}, {"type", "Text"}},
            Json{{"key", "shelfLocation"}, {"type", "Text"}},
            Json{{"key", "status"}, {"type", "Dropdown"}},
            Json{{"key", "condition"}, {"type", "Dropdown"}},
            Json{{"key", "remarks"}, {"type", "Long Text"}}};
}

Json galleryValues() {
    return Json::parse(R"({"dataFields": {"category": {"category": "Science Fiction"}},
        "copyFields": {"standard": {"libraryId": "main", "shelfLocation": "A-12", "status": "Available", "condition": "Good"}},
        "copyCount": 3, "copyRows": [
            {"libraryId": "main", "shelfLocation": "A-12", "status": "Available", "condition": "Good"},
            {"libraryId": "main", "shelfLocation": "B-07", "status": "available", "condition": "Good",
             "rackImageUrl": "Local/Racks/b07.png"},
            {"libraryId": "branch", "shelfLocation": "A-12", "status": "Available", "condition": "New",
             "remarks": "Signed by the author"}]})");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"scene", "card, accession or barcode", "scene", "card"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1100"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);
    const auto accession = EntryAccessionSettings{}.copyWith(
        {.autoGenerate = true, .startingNumber = 7, .totalDigits = 4, .prefix = "LIB", .categoryCodeCharacters = 3});
    const auto barcode = EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .source = "accession"});

    std::unique_ptr<QWidget> shown;
    const QString scene = parser.value("scene");
    if (scene == QLatin1String("accession")) {
        shown = std::make_unique<AccessionSettingsDialog>(
            accession, QStringLiteral("Science Fiction"), true,
            [](const EntryAccessionSettings&, AccessionSettingsDialog::SaveDone done) { done(std::nullopt); });
    } else if (scene == QLatin1String("barcode")) {
        shown = std::make_unique<BarcodeSettingsDialog>(
            EntryBarcodeSettings{}.copyWith({.autoGenerate = true, .startingNumber = 42, .prefix = "BC"}),
            QStringLiteral("LIB-SCI-0007"));
    } else {
        AddItemCopyRows::Setup setup;
        setup.libraries = {{"main", "Main Library"}, {"branch", "Riverside Branch"}};
        setup.activeLibraryId = "main";
        setup.categoryValues = Json::parse(R"([{"code": "SCI", "name": "Science Fiction"}])");
        static AddItemCopyRows rows(setup, galleryValues(), accession, barcode);
        rows.applyCurrentAccessionGeneration();
        auto window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(16, 16, 16, 16);
        const auto& texts = copyRowsTexts(LocalizationScope::current());
        CopyRowsCard::Options options;
        options.title = QString::fromUtf8(texts.copyInformation.data(), static_cast<qsizetype>(texts.copyInformation.size()));
        options.copyFields = galleryCopyFields();
        options.onAccessionSettings = [] {};
        options.onBarcodeSettings = [] {};
        layout->addWidget(new CopyRowsCard(rows, std::move(options)));
        shown = std::move(window);
    }
    shown->resize(parser.value("width").toInt(), scene == QLatin1String("card") ? 900 : 600);
    shown->show();
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, shown.get(), parser.value("grab"), 400);
    return app.exec();
}
