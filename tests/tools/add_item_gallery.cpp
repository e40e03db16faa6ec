// The add-item dialog with the built-in material types and two libraries, or the catalogue dialog
// of a sample record (editing or view only), for looking at them and for screenshots. Not a test.
//   add_item_gallery [--theme light|dark] [--lang en|bn|ar] [--width 1180] [--type book]
//                    [--scene add|edit|view|candidates|filled|disk-full] [--grab out.png]
// "candidates" runs a title lookup and "filled" an ISBN lookup against sample sources in the
// process (no network; covers are drawn here). "disk-full" saves a typed title into a store whose
// disk is full.
#include <QApplication>
#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QCommandLineParser>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_autocomplete_field.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/presentation/add_item/collection_add_item_dialog.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_service.h"
#include "features/collection_manager/presentation/catalog_edit/catalog_edit_dialog.h"
#include "features/collection_manager/presentation/copy_rows/compact_copy_field.h"
#include "features/collection_manager/presentation/copy_rows/copy_rows_card.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/collection_manager/presentation/entry_forms/entry_form_view.h"
#include "features/collection_manager/presentation/entry_forms/dynamic_entry_field.h"
#include "features/collection_manager/presentation/entry_forms/entry_section_card.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

// Sample answers of one outside source.
class GallerySource : public CatalogDiscoveryProvider {
public:
    GallerySource(std::string name, std::vector<CatalogDiscoveryRecord> records, bool fails = false)
        : _name(std::move(name)), _records(std::move(records)), _fails(fails) {}
    std::string name() const override { return _name; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn&) const override {
        if (_fails) throw std::runtime_error("unavailable");
        return _records.empty() ? std::nullopt : std::optional<CatalogDiscoveryRecord>(_records.front());
    }
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string&) const override {
        if (_fails) throw std::runtime_error("unavailable");
        return _records;
    }

private:
    std::string _name;
    std::vector<CatalogDiscoveryRecord> _records;
    bool _fails;
};

CatalogDiscoveryRecord galleryRecord(std::string provider, std::string source, std::string title,
                                     std::vector<std::string> authors, std::string publisher, std::string year,
                                     std::string isbn13, std::string description) {
    CatalogDiscoveryRecord record;
    record.provider = std::move(provider);
    record.source = std::move(source);
    record.title = std::move(title);
    record.authors = std::move(authors);
    record.publisher = std::move(publisher);
    record.publishedYear = std::move(year);
    record.isbn13 = std::move(isbn13);
    record.description = std::move(description);
    record.coverUrl = "https://covers.gallery.invalid/" + record.isbn13 + ".png";
    return record;
}

std::vector<std::shared_ptr<const CatalogDiscoveryProvider>> gallerySources() {
    const auto leGuin = galleryRecord("openlibrary", "Open Library", "The Left Hand of Darkness", {"Ursula K. Le Guin"},
                                      "Ace Books", "1969", "9780441478125",
                                      "A lone human ambassador is sent to Winter, an alien world whose inhabitants can "
                                      "choose and change their gender, in a novel about trust, loyalty and politics.");
    auto withPages = leGuin;
    withPages.numberOfPages = "304";
    withPages.subjects = {"/subjects/science_fiction", "Gender identity"};
    withPages.ddc = "813.54";
    withPages.lcc = "PS3562.E42 L4";
    return {std::make_shared<GallerySource>("openlibrary",
                                            std::vector<CatalogDiscoveryRecord>{
                                                withPages,
                                                galleryRecord("openlibrary", "Open Library", "The Dispossessed",
                                                              {"Ursula K. Le Guin"}, "Harper & Row", "1974",
                                                              "9780060125639", "")}),
            std::make_shared<GallerySource>("loc", std::vector<CatalogDiscoveryRecord>{}, true),
            std::make_shared<GallerySource>(
                "crossref", std::vector<CatalogDiscoveryRecord>{galleryRecord(
                                "crossref", "Crossref", "Ursula K. Le Guin: A Critical Companion", {"Susan M. Bernardo"},
                                "Greenwood", "2006", "9780313333460", "")}),
            std::make_shared<GallerySource>("openalex", std::vector<CatalogDiscoveryRecord>{})};
}

// Covers drawn here instead of fetched.
void useGalleryCovers() {
    CoverPreviewFrame::setRemoteLoader([](QObject*, const QString& url, std::function<void(QByteArray)> done) {
        QImage image(120, 180, QImage::Format_ARGB32);
        QPainter painter(&image);
        QLinearGradient fill(0, 0, 120, 180);
        const int hue = static_cast<int>(qHash(url) % 360);
        fill.setColorAt(0, QColor::fromHsv(hue, 120, 200));
        fill.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 120));
        painter.fillRect(image.rect(), fill);
        painter.setPen(Qt::white);
        painter.drawText(image.rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Cover"));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        done(bytes);
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1180"},
                       {"type", "material type key", "type", "book"},
                       {"scene", "add, edit or view", "scene", "add"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    std::unique_ptr<QDialog> shown;
    const QString scene = parser.value("scene");
    if (scene == QLatin1String("edit") || scene == QLatin1String("view")) {
        CatalogEditDialog::Options edit;
        edit.materialTypes = builtInCollectionMaterialTypes();
        edit.readOnly = scene == QLatin1String("view");
        edit.row.id = "gallery";
        edit.row.title = "The Left Hand of Darkness";
        edit.row.typeKey = parser.value("type").toStdString();
        edit.row.dataFields = Json{{"basic", {{"title", "The Left Hand of Darkness"}, {"author", "Ursula K. Le Guin"},
                                              {"isbn", "9780441478125"}, {"edition", "Ace trade edition"}}},
                                   {"publication", {{"publisher", "Ace Books"}}},
                                   {"category", "Science fiction"}};
        edit.save = [](const SessionCollectionRow& row, const CollectionMaterialTypePreset&, const Json&) { return row; };
        edit.findCover = [](const std::string&) { return std::optional<std::string>(); };
        auto dialog = std::make_unique<CatalogEditDialog>(std::move(edit));
        dialog->updateField("basic", "title", "The Left Hand of Darkness (50th anniversary)");
        shown = std::move(dialog);
    }
    CollectionAddItemDialog::Options options;
    options.materialTypes = builtInCollectionMaterialTypes();
    options.initialMaterialTypeKey = parser.value("type").toStdString();
    options.libraries = {{"main", "Main Library"}, {"branch", "Riverside Branch"}};
    options.activeLibraryId = "main";
    options.globalAccessionMode = "auto";
    options.previewNumbers = [](const AddItemCopyRows::PreviewRequest& request) {
        std::vector<std::string> numbers;
        const auto count = request.values.value("copyRows", Json::array()).size();
        for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) numbers.push_back("ACC-0000" + std::to_string(i + 7));
        return numbers;
    };
    const bool diskFull = scene == QLatin1String("disk-full");
    options.save = [diskFull](const Json& payload) -> Json {
        if (diskFull) throw sqlite::TransactionAbortedError(13, 13, "database or disk is full");
        return Json{{"id", "gallery"}, {"title", payload["dataFields"]}};
    };
    useGalleryCovers();
    options.makeDiscovery = [] {
        return std::make_shared<const CatalogDiscoveryService>(nullptr, CatalogDiscoverySettings{}, gallerySources());
    };
    CollectionAddItemDialog* addItem = nullptr;
    if (!shown) {
        auto dialog = std::make_unique<CollectionAddItemDialog>(std::move(options));
        addItem = dialog.get();
        shown = std::move(dialog);
    }
    QDialog& dialog = *shown;
    dialog.resize(parser.value("width").toInt(), 760);
    dialog.show();
    if (addItem && scene == QLatin1String("candidates")) addItem->discoverByTitle(Json("Le Guin"));
    if (addItem && scene == QLatin1String("filled")) addItem->discoverByIsbn(QStringLiteral("9780441478125"));
    if (addItem && diskFull) {
        QTimer::singleShot(150, [addItem] {
            EntrySectionCard* card = addItem->form()->card(QStringLiteral("basic"));
            if (!card) return;
            for (DynamicEntryField* field : card->fields()) {
                if (field->key() != QLatin1String("title")) continue;
                field->focusTarget()->setFocus();
                QTest::keyClicks(field->focusTarget(), QStringLiteral("Dune"));
            }
            QTest::keyClicks(addItem->copyRowsCard()->sharedCell("shelfLocation")->shelfField()->input(),
                             QStringLiteral("A-12"));
        });
        QTimer::singleShot(700, [addItem] { addItem->save(); });
    }
    if (!parser.isSet("grab")) return app.exec();
    const QString out = parser.value("grab");
    QTimer::singleShot(diskFull ? 2000 : 1200, [&] {
        QApplication::processEvents();
        QPixmap shot(dialog.size());
        shot.fill(dialog.palette().color(QPalette::Window));
        QPainter painter(&shot);
        dialog.render(&painter, {}, {}, QWidget::DrawChildren);
        painter.end();
        shot.save(out);
        app.quit();
    });
    return app.exec();
}
