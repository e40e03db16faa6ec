// The visitor register lists, offscreen. Goals:
//   - a history page of 100 visits with assigned items shown within 150 ms of its answer;
//   - pointer movement within one table row changes the highlight once, not per movement;
//   - exit all of 2,000 open visits (over 200k closed ones) from the code's confirmation to the
//     result notice within 3 s;
//   - switching the language (theme, direction and texts, as the application does) with the 100
//     rows shown, to the repainted page, within 200 ms;
//   - a register page of 25 guests with 120-character names, each elided to one line, shown within
//     5 ms of its answer.
#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_store.h"
#include "ui_bench_wait.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/sticky_data_table_viewport.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kRegisterBenchTenant = "bench-org";
constexpr const char* kRegisterBenchLibrary = "bench-lib";

// Answers at once with a page of 100 visits, each with two assigned items.
class HundredVisits final : public VisitorService {
public:
    HundredVisits() {
        for (int i = 0; i < 100; ++i) {
            page.push_back(Json{{"id", "v-" + std::to_string(i)},
                                {"status", i % 3 == 0 ? "inside" : "completed"},
                                {"member_name", "Visitor " + std::to_string(i)},
                                {"member_visible_id", "VC-" + std::to_string(i)},
                                {"purpose", "reading"},
                                {"entry_method", "card_scan"},
                                {"entered_at", "2026-03-02T03:05:00.000Z"},
                                {"exited_at", i % 3 == 0 ? Json() : Json("2026-03-02T05:05:00.000Z")},
                                {"assigned_items", Json::array({Json{{"title", "Gitanjali"}, {"accession_number", "A-1"}},
                                                                Json{{"title", "Sonar Tori"}, {"accession_number", "A-2"}}})}});
        }
    }
    Json correct(const std::string&, const std::string&, const VisitCorrection&) override { return {}; }
    Json createGuest(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::optional<std::string>&, const std::optional<std::string>&) override {
        return {};
    }
    void deleteVisit(const std::string&, const std::string&, const std::string&, const std::string&) override {}
    Json exit(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json exitAll(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json getDetails(const std::string&, const std::string&, const std::string&) override { return {}; }
    Json getSummary(const std::string&, const std::string&) override { return {{"currentlyInside", 34}}; }
    Json getVisits(const std::string&, const std::string&, const VisitListQuery&) override {
        return {{"items", page}, {"total", 2000000}};
    }
    std::vector<Json> lookupMembers(const std::string&, const std::string&, const std::string&, int) override { return {}; }
    Json toggleMember(const std::string&, const std::string&, const std::string&, const std::string&) override { return {}; }

    Json page = Json::array();
};

VisitorManagerPageServices registerBenchServices(std::shared_ptr<VisitorService> service) {
    VisitorManagerPageServices services;
    services.visitors = [service] { return service; };
    services.organizationId = [] { return std::string(kRegisterBenchTenant); };
    services.libraryId = [] { return std::string(kRegisterBenchLibrary); };
    services.hasPermission = [](std::string_view) { return true; };
    services.confirmExitAll = [](QWidget*, long long, const std::string&) { return true; };
    return services;
}

// A register page shown at 1,440 × 900 after its first load.
std::unique_ptr<VisitorManagerPage> shownRegisterPage(const std::string& tab, std::shared_ptr<VisitorService> service) {
    auto page = std::make_unique<VisitorManagerPage>(tab, registerBenchServices(std::move(service)));
    page->resize(1440, 900);
    page->show();
    bench::waitUntil([&] { return !page->isLoading(); });
    return page;
}

// Reloads the shown page once a run. The service answers at once: what is timed is the page
// applying and laying out the rows.
void timeRegisterReloads(benchmark::State& state, const std::string& tab, std::shared_ptr<VisitorService> service) {
    auto owned = shownRegisterPage(tab, std::move(service));
    VisitorManagerPage& page = *owned;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        page.load();
        bench::waitUntil([&] { return !page.isLoading(); });
        QApplication::processEvents();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    QThreadPool::globalInstance()->waitForDone();
}

void BM_VisitorHistoryPageOfHundredShown(benchmark::State& state) {
    timeRegisterReloads(state, "history", std::make_shared<HundredVisits>());
}
BENCHMARK(BM_VisitorHistoryPageOfHundredShown)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_VisitorTableHoverWithinOneRow(benchmark::State& state) {
    auto owned = shownRegisterPage("history", std::make_shared<HundredVisits>());
    VisitorManagerPage& page = *owned;
    const int top = page.table()->view()->rowViewportPosition(0);
    for (auto _ : state) {
        const int before = page.hoverChanges();
        for (int step = 0; step < 200; ++step) page.hoverTableAt(QPoint(10 + step * 5, top + 1 + step % 110));
        state.counters["highlightChanges"] = page.hoverChanges() - before;
        page.hoverTableAt(std::nullopt);
    }
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_VisitorTableHoverWithinOneRow)->Iterations(5)->Unit(benchmark::kMicrosecond);

// 25 guests inside, each with a 120-character name.
std::shared_ptr<HundredVisits> twentyFiveLongGuestNames() {
    auto service = std::make_shared<HundredVisits>();
    service->page = Json::array();
    for (int i = 0; i < 25; ++i) {
        std::string name = "Guest " + std::to_string(i) + " ";
        while (name.size() < 120) name += "Abdur Rahman Chowdhury ";
        name.resize(120);
        service->page.push_back(Json{{"id", "g-" + std::to_string(i)},
                                     {"status", "inside"},
                                     {"visitor_type", "guest"},
                                     {"guest_name", name},
                                     {"guest_phone", "+8801700000" + std::to_string(100 + i)},
                                     {"purpose", "reading"},
                                     {"entry_method", "manual"},
                                     {"entered_at", "2026-03-02T03:05:00.000Z"}});
    }
    return service;
}

void BM_VisitorRegisterTwentyFiveLongGuestNamesShown(benchmark::State& state) {
    timeRegisterReloads(state, "inside", twentyFiveLongGuestNames());
}
BENCHMARK(BM_VisitorRegisterTwentyFiveLongGuestNamesShown)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();

// English to Arabic and back, in turn: each switch restyles the application, turns its direction,
// re-words the page and its 100 rows and repaints it.
void BM_VisitorHistoryHundredRowsLanguageSwitch(benchmark::State& state) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    AppTheme::apply(*application, ThemeMode::Light, "en");
    LocalizationScope::setLanguage("en");
    auto owned = shownRegisterPage("history", std::make_shared<HundredVisits>());
    VisitorManagerPage& page = *owned;
    bool arabic = false;
    for (auto _ : state) {
        arabic = !arabic;
        const std::string language = arabic ? "ar" : "en";
        QElapsedTimer clock;
        clock.start();
        AppTheme::apply(*application, ThemeMode::Light, language);
        LocalizationScope::setLanguage(language);
        bench::waitUntil([&] { return !page.isLoading(); });
        QApplication::processEvents();
        page.repaint();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["rightToLeft"] = page.layoutDirection() == Qt::RightToLeft ? 1 : 0;
    AppTheme::apply(*application, ThemeMode::Light, "en");
    LocalizationScope::setLanguage("en");
    QThreadPool::globalInstance()->waitForDone();
}
BENCHMARK(BM_VisitorHistoryHundredRowsLanguageSwitch)->Iterations(10)->Unit(benchmark::kMillisecond)->UseManualTime();

// 2,000 members inside and 200k closed visits before them.
std::filesystem::path exitAllBenchStore() {
    return bench::pristineBenchStore("visitor-register-exit-all-2k-v1.sqlite", [](sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Main', 'x')",
                   {kRegisterBenchLibrary, kRegisterBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
            "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
            "library_card_number, status, created_at, updated_at) "
            "SELECT 'xm-' || i, ?, 'xu-' || i, 'type-1', 'plan-1', 'Reader ' || i, 'XC-' || i, 'active', 'x', 'x' FROM n",
            {kRegisterBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
            "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, "
            "exited_at, entry_method, exit_method, created_at, updated_at) "
            "SELECT 'xc-' || i, ?, ?, 'member', 'xm-' || (1 + i % 2000), 'reading', "
            "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', '+' || (i * 60) || ' seconds'), "
            "strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', '+' || (i * 60 + 30) || ' seconds'), "
            "'manual', 'manual', 'x', 'x' FROM n",
            {kRegisterBenchTenant, kRegisterBenchLibrary});
        db.execute(
            "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, "
            "entry_method, created_at, updated_at) "
            "SELECT 'xo-' || substr(id, 4), tenant_id, ?, 'member', id, 'reading', '2026-03-02T03:00:00.000Z', "
            "'card_scan', 'x', 'x' FROM members WHERE tenant_id = ?",
            {kRegisterBenchLibrary, kRegisterBenchTenant});
    });
}

void BM_VisitorExitAllOfTwoThousand(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchStoreCopy copy{exitAllBenchStore()};
        auto page = shownRegisterPage(
            "inside", std::make_shared<SqliteVisitorService>(*copy.store, [] { return std::string("UTC"); }));
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        page->exitAll();
        const bool done = bench::waitUntil([&] {
            return !page->isLoading() && page->messageText().value_or("").startsWith(QStringLiteral("Exit recorded for"));
        });
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!done) state.SkipWithError(("no result: " + page->errorText().value_or("(none)").toStdString()).c_str());
        state.counters["message"] = page->messageText().value_or("").startsWith(QStringLiteral("Exit recorded for 2000 ")) ? 1 : 0;
        state.PauseTiming();
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VisitorExitAllOfTwoThousand)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace shelvora
