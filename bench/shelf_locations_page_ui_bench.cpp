// The shelf locations page and its items dialog over one library of 1M copies on 5,000 shelves.
// Goals: a page of 100 locations with their counts and thumbnails shown within 300 ms (each
// thumbnail read from a 1600 × 1200 photo in the data folder); a shelf-items page of 100 within
// 200 ms, on the first page and deep in a 50,000-copy shelf; a shelf of 20,000 items exported
// within 20 s, with progress after each 100.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_store.h"
#include "core/database/sqlite/modules/library_location_module.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"
#include "features/collection_manager/data/collection_item_repository.h"
#include "features/collection_manager/presentation/entry_forms/cover_preview_frame.h"
#include "features/library_locations/domain/shelf_location_rules.h"
#include "features/library_locations/presentation/library_locations_page.h"
#include "features/library_locations/presentation/location_picture.h"
#include "features/library_locations/presentation/shelf_items_dialog.h"
#include "library_locations_seed.h"
#include "ui_bench_teardown.h"
#include "ui_bench_wait.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;
using bench::waitUntil;

constexpr const char* kTenant = "local-organization";
constexpr const char* kLibrary = "L1";
constexpr const char* kExportShelf = "E-20K";

QByteArray photoBytes() {
    QImage photo(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient ground(0, 0, 1600, 1200);
    ground.setColorAt(0, QColor(0x0F, 0x76, 0x6E));
    ground.setColorAt(1, QColor(0xF5, 0x9E, 0x0B));
    painter.fillRect(photo.rect(), ground);
    for (int shelf = 0; shelf < 6; ++shelf) painter.fillRect(0, 150 + shelf * 180, 1600, 24, QColor(0x45, 0x1A, 0x03));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 85);
    return bytes;
}

// One copy of the kept store for every case: the first 100 shelves with their own photo, and
// 20,000 copies moved onto one shelf for the export.
struct ShelfPageBench {
    bench::BenchStoreCopy copy{bench::shelfLocationsStore()};
    std::filesystem::path dataFolder;

    ShelfPageBench() {
        dataFolder = copy.data.root() / "local";
        const auto pictures = dataFolder / "locations" / kTenant / kLibrary;
        std::filesystem::create_directories(pictures);
        const QByteArray photo = photoBytes();
        auto& locations = copy.store->libraryLocations();
        const Json first = locations.getLibraryLocationPage(kTenant, kLibrary, 1, 100, "");
        int index = 0;
        for (const auto& location : first["locations"]) {
            const auto file = pictures / ("shelf-" + std::to_string(index++) + ".jpg");
            std::ofstream(file, std::ios::binary).write(photo.constData(), photo.size());
            locations.updateLibraryLocationRow(location["id"], {{"image_path", file.string()}});
        }
        copy.store->executeTransaction([](sqlite::Connection& db) {
            db.execute(std::string("UPDATE copies SET shelf_location = '") + kExportShelf +
                       "' WHERE id >= 'K0150000' AND id < 'K0170000'");
        });
        CoverPreviewFrame::setDataFolder(dataFolder);
        installReportExportPdfWriter();
    }

    std::shared_ptr<LibraryLocationRepository> locationRepository() {
        CollectionRepositoryBackend backend;
        backend.mode = [] { return AppMode::Local; };
        SqliteDatabase* store = copy.store.get();
        backend.localDatabase = [store]() -> SqliteDatabase& { return *store; };
        backend.localDataDirectory = [folder = dataFolder] { return folder; };
        return std::make_shared<LibraryLocationRepository>(std::move(backend));
    }

    ShelfItemsDialogServices itemServices() {
        ShelfItemsDialogServices services;
        SqliteDatabase* store = copy.store.get();
        services.repository = [store] {
            CollectionRepositoryBackend backend;
            backend.mode = [] { return AppMode::Local; };
            backend.localDatabase = [store]() -> SqliteDatabase& { return *store; };
            auto items = std::make_shared<CollectionItemRepository>(std::move(backend));
            return std::make_shared<ShelfItemsRepository>([](std::string_view) { return true; },
                                                          ShelfItemsRepository::registerOf(std::move(items)));
        };
        services.organizationId = [] { return std::string(kTenant); };
        services.libraryId = [] { return std::string(kLibrary); };
        services.savePath = [folder = copy.data.root()](QWidget*, const QString&, const QString& name) {
            return std::optional<std::filesystem::path>(folder / name.toStdString());
        };
        return services;
    }
};

ShelfPageBench& fixture() {
    static ShelfPageBench* bench = [] {
        auto* made = new ShelfPageBench;
        bench::uiBenchTeardowns().push_back([made] { delete made; });
        return made;
    }();
    return *bench;
}

void BM_LocationPageOfHundredWithThumbnails(benchmark::State& state) {
    auto& bench = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        LibraryLocationsPageServices services;
        services.repository = [&bench] { return bench.locationRepository(); };
        services.organizationId = [] { return std::string(kTenant); };
        services.libraryId = [] { return std::string(kLibrary); };
        auto page = std::make_unique<LibraryLocationsPage>(std::move(services));
        page->resize(1400, 900);
        page->show();
        waitUntil([&] { return !page->isLoading(); });
        state.ResumeTiming();
        page->setPageSize(100);  // loads at once; 75 of the pictures are new to this page
        QElapsedTimer rows;
        rows.start();
        waitUntil([&] { return !page->isLoading(); });
        const double rowsMs = rows.nsecsElapsed() / 1e6;
        const auto shown = [&] {
            if (page->isLoading()) return false;
            int withPicture = 0;
            for (const auto& location : page->locations()) withPicture += shelf_locations::hasImage(location);
            return page->pictures()->readyCount() == withPicture;
        };
        waitUntil(shown, 20000);
        QCoreApplication::processEvents();  // the frame that draws them
        state.PauseTiming();
        state.counters["pictures_shown"] = page->pictures()->readyCount();
        state.counters["rows_shown_ms"] = rowsMs;

        state.counters["rows"] = static_cast<double>(page->locations().size());
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LocationPageOfHundredWithThumbnails)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ShelfItemsPageOfHundred(benchmark::State& state) {
    auto& bench = fixture();
    const int page = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        ShelfItemsDialog dialog(bench.itemServices(), kTenant, kLibrary, "BIG", "");
        dialog.show();
        waitUntil([&] { return !dialog.isLoading(); });
        dialog.setPageSize(100);
        waitUntil([&] { return !dialog.isLoading(); });
        state.ResumeTiming();
        dialog.goToPage(page);
        waitUntil([&] { return !dialog.isLoading(); });
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(dialog.items().size());
        state.counters["shelf_total"] = static_cast<double>(dialog.total());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShelfItemsPageOfHundred)->Arg(1)->Arg(250)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ShelfExportOfTwentyThousand(benchmark::State& state) {
    auto& bench = fixture();
    const std::string format = state.range(0) == 0 ? "csv" : "pdf";
    for (auto _ : state) {
        state.PauseTiming();
        ShelfItemsDialog dialog(bench.itemServices(), kTenant, kLibrary, kExportShelf, "");
        dialog.show();
        waitUntil([&] { return !dialog.isLoading(); });
        int progressUpdates = 0;
        QString lastProgress;
        state.ResumeTiming();
        dialog.exportItems(format);
        waitUntil([&] {
            if (dialog.progressText() != lastProgress) {
                lastProgress = dialog.progressText();
                ++progressUpdates;
            }
            return !dialog.isExporting();
        });
        state.PauseTiming();
        const auto file = bench.copy.data.root() / ("shelf-items-E-20K." + format);
        state.counters["progress_updates_seen"] = progressUpdates;
        state.counters["file_mb"] = std::filesystem::exists(file) ? std::filesystem::file_size(file) / 1e6 : 0;
        state.counters["shelf_total"] = static_cast<double>(dialog.total());
        std::filesystem::remove(file);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShelfExportOfTwentyThousand)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace shelvora
