// The visitor desk page over the local visitor service on a store of 200k members and 2M past
// visits, driven as a card reader drives it: the card number typed into the scan field and Enter.
// Goals:
//   - from Enter to the success notice (the entry recorded and the figures reloaded): 150 ms;
//   - the scan preview resolved within 100 ms after its 250 ms pause;
//   - a burst of 20 different members' cards 300 ms apart records 20 entries, none lost or doubled.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_store.h"
#include "ui_bench_wait.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/services/implementations/sqlite/sqlite_visitor_service.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kVisitorBenchTenant = "bench-org";
constexpr const char* kVisitorBenchLibrary = "bench-lib";
constexpr int kVisitorBenchMembers = 200000;
constexpr int kVisitorBenchVisits = 2000000;

// Members vm-1..vm-200000 with cards VC-1.., all attached to the library; two million closed
// visits spread over the 400 days before 2026-01-01.
std::filesystem::path visitorBenchStore() {
    return bench::pristineBenchStore("visitor-desk-200k-2m-v1.sqlite", [](sqlite::Connection& db) {
        db.execute("INSERT INTO libraries (id, tenant_id, name, created_at) VALUES (?, ?, 'Main', 'x')",
                   {kVisitorBenchLibrary, kVisitorBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO members (id, tenant_id, user_id, member_type_id, membership_plan_id, full_name, "
            "library_card_number, status, created_at, updated_at) "
            "SELECT 'vm-' || i, ?, 'vu-' || i, 'type-1', 'plan-1', 'Visitor ' || i, 'VC-' || i, 'active', 'x', 'x' FROM n",
            {kVisitorBenchMembers, kVisitorBenchTenant});
        db.execute("INSERT INTO member_libraries (id, tenant_id, member_id, library_id) "
                   "SELECT id || '-lib', tenant_id, id, ? FROM members WHERE tenant_id = ?",
                   {kVisitorBenchLibrary, kVisitorBenchTenant});
        db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO visitor_visits (id, tenant_id, library_id, visitor_type, member_id, purpose, entered_at, "
            "exited_at, entry_method, exit_method, created_at, updated_at) "
            "SELECT 'vv-' || i, ?, ?, 'member', 'vm-' || (1 + i % ?), 'reading', "
            "strftime('%Y-%m-%dT%H:%M:%fZ', '2024-11-27', '+' || (i * 17) || ' seconds'), "
            "strftime('%Y-%m-%dT%H:%M:%fZ', '2024-11-27', '+' || (i * 17 + 3600) || ' seconds'), "
            "'manual', 'manual', 'x', 'x' FROM n",
            {kVisitorBenchVisits, kVisitorBenchTenant, kVisitorBenchLibrary, kVisitorBenchMembers});
    });
}

// One desk page over a copy of the store, every permission granted.
struct VisitorDeskBench {
    bench::BenchStoreCopy scale{visitorBenchStore()};
    std::shared_ptr<SqliteVisitorService> service =
        std::make_shared<SqliteVisitorService>(*scale.store, [] { return std::string("UTC"); });
    std::unique_ptr<VisitorManagerPage> page;
    int nextMember = 1;

    VisitorDeskBench() {
        // The first member search of a store fills the member full-text index (the copy of the
        // kept store has none): done here, before anything is timed.
        scale.store->members().prepareMemberSearch(std::string(kVisitorBenchTenant));
        VisitorManagerPageServices services;
        auto visitors = service;
        services.visitors = [visitors] { return visitors; };
        services.organizationId = [] { return std::string(kVisitorBenchTenant); };
        services.libraryId = [] { return std::string(kVisitorBenchLibrary); };
        services.hasPermission = [](std::string_view) { return true; };
        page = std::make_unique<VisitorManagerPage>("desk", std::move(services));
        page->resize(1280, 800);
        page->show();
        bench::waitUntil([&] { return !page->isLoading(); });
    }
    std::string nextCard() { return "VC-" + std::to_string(nextMember++); }
    int openVisits() {
        return scale.store->withConnection([](sqlite::Connection& db) {
            return db.queryOne("SELECT COUNT(*) AS n FROM visitor_visits WHERE exited_at IS NULL", {})->at("n").get<int>();
        });
    }

    static VisitorDeskBench& shared() {
        static VisitorDeskBench* bench = [] {
            auto* made = new VisitorDeskBench;
            bench::uiBenchTeardowns().push_back([made] { delete made; });
            return made;
        }();
        return *bench;
    }
};

void BM_VisitorDeskEnterToNotice(benchmark::State& state) {
    VisitorDeskBench& desk = VisitorDeskBench::shared();
    for (auto _ : state) {
        desk.page->scanField()->setFocus();
        QTest::keyClicks(desk.page->scanField(), QString::fromStdString(desk.nextCard()));
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(desk.page->scanField(), Qt::Key_Return);
        if (!bench::waitUntil([&] { return !desk.page->isLoading() && desk.page->messageText().has_value(); })) {
            state.SkipWithError(("no notice: " + desk.page->errorText().value_or("(none)").toStdString()).c_str());
            break;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_VisitorDeskEnterToNotice)->Iterations(30)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_VisitorDeskPreviewAfterPause(benchmark::State& state) {
    VisitorDeskBench& desk = VisitorDeskBench::shared();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        desk.page->scanField()->setText(QString::fromStdString(desk.nextCard()));
        if (!bench::waitUntil([&] { return desk.page->scanPreview().has_value(); })) {
            state.SkipWithError("no preview");
            break;
        }
        // Only what follows the pause counts.
        state.SetIterationTime(std::max<double>(0, static_cast<double>(clock.nsecsElapsed()) / 1e9 - 0.25));
        desk.page->scanField()->clear();
    }
}
BENCHMARK(BM_VisitorDeskPreviewAfterPause)->Iterations(30)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_VisitorDeskTwentyCardsThreeHundredMsApart(benchmark::State& state) {
    VisitorDeskBench& desk = VisitorDeskBench::shared();
    for (auto _ : state) {
        const int before = desk.openVisits();
        int sent = 0;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            if (sent == 20) return;
            ++sent;
            desk.page->scanField()->setFocus();
            QTest::keyClicks(desk.page->scanField(), QString::fromStdString(desk.nextCard()));
            QTest::keyClick(desk.page->scanField(), Qt::Key_Return);
        });
        reader.start(300);
        bench::waitUntil([&] { return sent == 20 && !desk.page->isLoading() && desk.page->queuedScans() == 0; });
        reader.stop();
        QThreadPool::globalInstance()->waitForDone();
        state.counters["recorded"] = desk.openVisits() - before;
    }
}
BENCHMARK(BM_VisitorDeskTwentyCardsThreeHundredMsApart)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace shelvora

namespace shelvora {
namespace {

// The two calls of every desk reload, apart, to tell which one a slow reload waits on.
void BM_VisitorDeskReloadCalls(benchmark::State& state) {
    VisitorDeskBench& desk = VisitorDeskBench::shared();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(desk.service->getSummary(kVisitorBenchTenant, kVisitorBenchLibrary));
        } else {
            VisitListQuery query;
            query.search = "";
            benchmark::DoNotOptimize(desk.service->getVisits(kVisitorBenchTenant, kVisitorBenchLibrary, query));
        }
    }
}
BENCHMARK(BM_VisitorDeskReloadCalls)->ArgName("visits")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
