// The library form of a branch with a full week of hours, 30 closures and a stored banner:
// building the dialog and showing its first frame.
// Goal: the form opens within 100 ms.
#include <QApplication>
#include <QPushButton>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <string>

#include "features/libraries/domain/library_form_state.h"
#include "features/libraries/presentation/library_form_dialog.h"

namespace shelvora {
namespace {

Library libraryFormBenchBranch() {
    Library library;
    library.id = "b-1";
    library.name = "East Branch";
    library.description = "The reading rooms on the river side, with the children's corner upstairs.";
    library.address = "12 River Road";
    library.email = "east@example.org";
    library.timezone = "Asia/Dhaka";
    library.latitude = 23.81;
    library.longitude = 90.41;
    for (const auto weekday : libraries::kWeekdays) {
        library.weeklyHours[std::string(weekday)] = {{"closed", weekday == "friday"}, {"opens", "09:00"}, {"closes", "17:00"}};
    }
    for (int day = 1; day <= 30; ++day) {
        library.temporaryClosures.push_back(
            {{"date", "2026-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day)}, {"reason", "Stock check"}});
    }
    library.imageUrl = "/nowhere/library_images/org/b-1.jpg";
    return library;
}

void BM_OpenLibraryForm(benchmark::State& state) {
    const Library branch = libraryFormBenchBranch();
    for (auto _ : state) {
        LibraryFormDialog dialog(
            branch, QStringLiteral("N/A"), [](const libraries::LibraryFormResult&, LibraryFormDialog::Reply) {},
            [](QWidget*) -> std::optional<QString> { return std::nullopt; });
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.saveButton()->isEnabled());
        state.PauseTiming();
        dialog.hide();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLibraryForm)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace shelvora
