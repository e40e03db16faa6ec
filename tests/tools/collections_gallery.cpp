// The collections page over a temporary local store with sample records (covers, copies, two
// libraries), as a table or a grid, optionally with the filter panel and smart list bar open or
// rows selected, for looking at it and for screenshots. Not a test.
//   collections_gallery [--view table|grid] [--panels] [--select] [--search text]
//                       [--theme light|dark] [--lang en|bn|ar] [--width 1400] [--grab out.png]
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

#include <memory>

#include <nlohmann/json.hpp>

#include "gallery_grab.h"

#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/theme/app_theme.h"
#include "core/utils/background_executor.h"
#include "core/widgets/localization_scope.h"
#include "features/collection_manager/data/collection_accession_settings_repository.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/data/collection_material_type_settings_repository.h"
#include "features/collection_manager/presentation/collections/collections_page.h"
#include "features/collection_manager/presentation/collections/collections_search_card.h"

using namespace shelvora;
using Json = nlohmann::ordered_json;

namespace {

// The sample store: the test fixture's local store, kept for the window's life.
class CollectionsGalleryStore : public shelvora::testing::ItemCreationStoreTest {
public:
    void TestBody() override {}
    using ItemCreationStoreTest::copyRows;
    using ItemCreationStoreTest::store;
};

QString collectionsGalleryCover(const QColor& top, const QColor& bottom, const QString& title) {
    QImage image(120, 180, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 180);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(10, 20, -10, -20), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, title);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"view", "table or grid", "view", "table"},
                       {"panels", "open the smart list bar and the filter panel"},
                       {"select", "select two rows (the batch bar shows)"},
                       {"search", "search text", "text"},
                       {"theme", "light or dark", "theme", "light"},
                       {"lang", "en, bn or ar", "lang", "en"},
                       {"width", "window width", "width", "1400"},
                       {"height", "window height", "height", "1000"},
                       {"grab", "PNG to write", "file"}});
    parser.process(app);
    const std::string language = parser.value("lang").toStdString();
    AppTheme::apply(app, parser.value("theme") == QLatin1String("dark") ? ThemeMode::Dark : ThemeMode::Light, language);
    LocalizationScope::setLanguage(language);

    auto seed = std::make_shared<CollectionsGalleryStore>();
    CollectionRepositoryBackend backend;
    backend.mode = [] { return AppMode::Local; };
    backend.tenantId = [] { return std::optional<std::string>("local-organization"); };
    backend.localDatabase = [seed]() -> SqliteDatabase& { return seed->store(); };
    backend.background = std::make_shared<ManualBackgroundExecutor>();
    backend.hasPermission = [](std::string_view) { return true; };
    auto items = std::make_shared<CollectionItemRepository>(backend);
    struct Sample {
        const char* title;
        const char* author;
        const char* isbn13;
        const char* publisher;
        QColor top;
        QColor bottom;
        int copies;
    };
    const Sample samples[] = {
        {"Dune", "Frank Herbert", "9780441013593", "Ace Books", QColor(0xD9, 0x77, 0x06), QColor(0x7C, 0x2D, 0x12), 3},
        {"Rivers of Bengal: a long journey through the deltas, the tides and the people who live by them",
         "Nadia Rahman", "9789845061234", "University Press", QColor(0x0E, 0x74, 0x90), QColor(0x16, 0x4E, 0x63), 2},
        {"Principles of Cataloguing", "S. R. Ranganathan", "", "Library Association", QColor(), QColor(), 1},
        {"Dune Messiah", "Frank Herbert", "9780593098233", "Ace Books", QColor(0x7C, 0x3A, 0xED), QColor(0x31, 0x2E, 0x81), 1},
        {"A History of Paper", "Mark Kurlansky", "9780393239614", "W. W. Norton", QColor(0x05, 0x96, 0x69),
         QColor(0x06, 0x4E, 0x3B), 4},
        {"Ocean Letters", "Amina Chowdhury", "", "Pathak Shamabesh", QColor(), QColor(), 0},
    };
    int counter = 0;
    for (const auto& sample : samples) {
        Json basic{{"title", sample.title}, {"author", sample.author}, {"publisher", sample.publisher}};
        if (*sample.isbn13) basic["isbn"] = Json{{"isbn13", sample.isbn13}, {"clean", sample.isbn13}};
        if (sample.top.isValid()) {
            basic["coverImage"] = Json{{"name", "cover.png"},
                                       {"url", collectionsGalleryCover(sample.top, sample.bottom, sample.title).toStdString()}};
        }
        Json rows = Json::array();
        for (int i = 0; i < sample.copies; ++i) {
            rows.push_back(Json{{"accessionNumber", "ACC-" + std::to_string(1000 + ++counter)},
                                {"barcode", "BC" + std::to_string(400100 + counter)},
                                {"status", "Available"}});
        }
        items->create(Json{{"tenant_id", "local-organization"},
                           {"libraryIds", Json::array({"L1"})},
                           {"materialTypeKey", "book"},
                           {"materialTypeName", "Book"},
                           {"dataFields", {{"basic", basic}, {"publication", {{"publicationYear", "19" + std::to_string(60 + counter)}}}}},
                           {"copyRows", rows}});
    }

    AccessionSettingsBackend accessionBackend;
    accessionBackend.collection = backend;
    accessionBackend.organizationIds = [] { return std::vector<std::string>{"local-organization"}; };
    accessionBackend.pickOrganization = [](const std::vector<std::string>&) { return std::string("local-organization"); };
    CollectionsPageServices services;
    services.items = items;
    services.accession = std::make_shared<CollectionAccessionSettingsRepository>(std::move(accessionBackend));
    services.loadMaterialTypes = [] {
        CollectionMaterialTypeLoadResult loaded;
        loaded.settings.defaultKey = "book";
        loaded.settings.visibleKeys = {"book", "thesis"};
        return loaded;
    };
    services.loadLibraries = [] {
        Library main;
        main.id = "L1";
        main.name = "Main Library";
        Library branch;
        branch.id = "L2";
        branch.name = "Branch Library";
        return std::vector<Library>{main, branch};
    };
    const QString view = parser.value("view");
    auto preferences = std::make_shared<std::map<std::string, Json>>();
    (*preferences)[collectionsViewModeKey("local-organization")] = view.toStdString();
    services.preferenceOrganization = [] { return std::string("local-organization"); };
    services.readPreference = [preferences](const std::string& key) -> std::optional<Json> {
        const auto found = preferences->find(key);
        return found == preferences->end() ? std::nullopt : std::optional<Json>(found->second);
    };
    services.writePreference = [](const std::string&, const Json&) {};
    services.activeLibraryId = [] { return std::string("L1"); };
    services.hasPermission = [](std::string_view) { return true; };
    // Label lists are made by a stand-in, so the batch bar shows every action.
    services.createLabelList = [](const std::string&, const std::string&, const std::string&, const std::string&,
                                  const std::vector<std::string>&) { return Json{{"id", "gallery-list"}}; };
    auto page = std::make_unique<CollectionsPage>(std::move(services));
    page->resize(parser.value("width").toInt(), parser.value("height").toInt());
    page->show();
    if (parser.isSet("search")) {
        page->searchBox()->setText(parser.value("search"));
        page->submitSearch();
    }
    const bool panels = parser.isSet("panels");
    const bool select = parser.isSet("select");
    QTimer::singleShot(400, page.get(), [&page, panels, select] {
        if (panels) {
            page->searchCard()->smartListButton()->click();
            page->searchCard()->filtersButton()->click();
        }
        if (select && page->items().rows().size() >= 2) {
            page->setRowSelected(page->items().rows()[0].id, true);
            page->setRowSelected(page->items().rows()[1].id, true);
        }
    });
    if (!parser.isSet("grab")) return app.exec();
    gallery::grabAndQuit(app, page.get(), parser.value("grab"), 1200);
    return app.exec();
}
