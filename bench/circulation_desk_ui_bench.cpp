// The circulation desk page over the local services on the desk store (100k members, 600k copies;
// desk_lookup_fixture.h), driven as a librarian drives it: keys typed into the boxes and Enter.
// Goals:
//   - from Enter in the member box to the member card shown: 300 ms;
//   - one item admission with its policy preview (Enter in the item box to the row queued): 100 ms,
//     so that 20 scans 100 ms apart are all queued, in scan order, none twice;
//   - a batch issue of 100 queued copies: the service's answer within 150 ms (circulation_issue_bench),
//     and the answer to the cleared desk with the memo built within 1 s. The case times Enter on the
//     empty item box to the cleared desk, the service's call included.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "ui_bench_wait.h"

#include <memory>
#include <string>
#include <vector>

#include "core/config/app_config.h"
#include "core/printing/recording_document_printer.h"
#include "core/services/implementations/sqlite/sqlite_circulation_service.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "desk_lookup_fixture.h"
#include "features/circulation_manager/presentation/circulation_manager_page.h"
#include "features/circulation_manager/presentation/desk_lookup_box.h"
#include "features/circulation_manager/presentation/desk_sounds.h"
#include "support/app_config_fakes.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

namespace desk = bench::desk;
using Json = nlohmann::ordered_json;

class QuietBenchDeskSounds final : public DeskSounds {
public:
    void click() override {}
    void alert() override {}
};

// The local desk service; the sending pass it starts waits in a manual executor.
class DeskBenchServices final {
public:
    explicit DeskBenchServices(SqliteDatabase& store)
        : executor(std::make_shared<ManualBackgroundExecutor>()),
          service(std::make_shared<SqliteCirculationService>(
              store, std::make_shared<SqliteNotificationManagementService>(store, NotificationSenderSettings{}), executor,
              nullptr)) {}
    std::shared_ptr<ManualBackgroundExecutor> executor;
    std::shared_ptr<SqliteCirculationService> service;
};

void deskBenchType(DeskLookupBox* box, const std::string& text) {
    box->field()->setFocus();
    box->field()->setText(QString::fromStdString(text));
    QTest::keyClick(box->field(), Qt::Key_Return);
}

// One desk page over a copy of the desk store, signed in as an administrator of the library.
struct DeskPageBench {
    bench::BenchStoreCopy scale{desk::deskLookupStore(), desk::kActor};
    DeskBenchServices desk{*scale.store};
    testing::AppConfigFakes fakes;
    std::unique_ptr<AppConfig> config;
    std::shared_ptr<testing::RecordingDocumentPrinter> printer = std::make_shared<testing::RecordingDocumentPrinter>();
    std::unique_ptr<CirculationManagerPage> page;

    DeskPageBench() {
        config = std::make_unique<AppConfig>(fakes.dependencies());
        config->initialize();
        config->setTenantId(std::string(desk::kTenant));
        config->setActiveLibraryId(std::string(desk::kLibrary));
        SessionUserUpdate user;
        user.role = "admin";
        user.email = "desk@example.org";
        config->setSessionUser(user);
        CirculationManagerPage::Options options;
        auto circulation = desk.service;
        options.circulation = [circulation] { return circulation; };
        options.sounds = std::make_shared<QuietBenchDeskSounds>();
        options.printer = printer;
        page = std::make_unique<CirculationManagerPage>(*config, "desk", std::move(options));
        page->resize(1280, 900);
        page->show();
        bench::waitUntil([&] { return page->preferencesLoaded() && page->summaryLoaded(); });
        page->updateSetting("confirmBeforeIssue", false);
        page->updateSetting("printTransactionMemo", true);
        // The member text index is filled once, before anything is timed.
        desk.service->lookupMembers(desk::kTenant, "warm-up", desk::kLibrary, 10);
    }
    ~DeskPageBench() {
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    bool memberShown(const std::string& memberId) const {
        return page->selectedMember() && (*page->selectedMember())["memberId"] == memberId;
    }

    // Picks member n at the desk and waits for the card.
    void chooseMember(int member) {
        deskBenchType(page->memberBox(), desk::cardNumber(member));
        bench::waitUntil([&] { return memberShown("dm" + std::to_string(member)); });
        QCoreApplication::processEvents();
    }

    bool settled() const { return !page->admitting() && !page->busy(); }
};

DeskPageBench& deskPageBench() {
    static std::unique_ptr<DeskPageBench> bench;
    if (!bench) {
        bench = std::make_unique<DeskPageBench>();
        bench::uiBenchTeardowns().push_back([] { bench.reset(); });
    }
    return *bench;
}

// Members 1..10,000 come with three loans on their card; the rest with none.
void BM_DeskEnterToMemberCard(benchmark::State& state) {
    auto& bench = deskPageBench();
    const bool withLoans = state.range(0) != 0;
    int next = 0;
    for (auto _ : state) {
        const int member = withLoans ? 1 + (next * 37) % desk::kMembersWithLoans
                                     : desk::kMembersWithLoans + 1 + (next * 7919) % (desk::kMembers - desk::kMembersWithLoans);
        ++next;
        deskBenchType(bench.page->memberBox(), desk::cardNumber(member));
        if (!bench::waitUntil([&] { return bench.memberShown("dm" + std::to_string(member)); })) {
            state.SkipWithError("the member card did not show");
            break;
        }
        bench.page->repaint();  // the card drawn, not only laid out
    }
}
BENCHMARK(BM_DeskEnterToMemberCard)->ArgName("withLoans")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int nextAvailableCopy = 0;

// Enter in the item box to the copy queued, policy preview included.
void BM_DeskOneAdmissionWithPreview(benchmark::State& state) {
    auto& bench = deskPageBench();
    bench.page->clearDeskQueue();
    bench.chooseMember(desk::kMembersWithLoans + 500);
    for (auto _ : state) {
        state.PauseTiming();
        if (bench.page->deskQueue().size() >= 90) bench.page->clearDeskQueue();
        const std::size_t before = bench.page->deskQueue().size();
        const std::string barcode = desk::copyBarcode(desk::availableCopy(nextAvailableCopy++));
        state.ResumeTiming();
        deskBenchType(bench.page->itemBox(), barcode);
        if (!bench::waitUntil([&] { return bench.page->deskQueue().size() == before + 1 && bench.settled(); }, 10000)) {
            const std::string why = "the copy was not queued: " + bench.page->itemBox()->message().toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
    }
    bench.page->clearDeskQueue();
}
BENCHMARK(BM_DeskOneAdmissionWithPreview)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 scans 100 ms apart; the time is from the first scan to the settled queue (1,900 ms of it is
// the gaps). All 20 must be queued in scan order, none twice.
void BM_DeskTwentyScansHundredMsApart(benchmark::State& state) {
    auto& bench = deskPageBench();
    bench.page->clearDeskQueue();
    bench.chooseMember(desk::kMembersWithLoans + 600);
    double lastScanToSettled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.page->clearDeskQueue();
        std::vector<std::string> barcodes;
        std::vector<std::string> copyIds;
        for (int i = 0; i < 20; ++i) {
            const int copy = desk::availableCopy(nextAvailableCopy++);
            barcodes.push_back(desk::copyBarcode(copy));
            copyIds.push_back("dk" + std::to_string(copy));
        }
        state.ResumeTiming();
        QElapsedTimer lastScan;
        for (int i = 0; i < 20; ++i) {
            if (i > 0) {
                QElapsedTimer gap;
                gap.start();
                bench::waitUntil([&] { return gap.elapsed() >= 100; }, 1000);
            }
            deskBenchType(bench.page->itemBox(), barcodes[static_cast<std::size_t>(i)]);
            lastScan.start();
        }
        const bool done = bench::waitUntil([&] { return bench.page->deskQueue().size() >= 20 && bench.settled(); }, 20000);
        lastScanToSettled = static_cast<double>(lastScan.elapsed());
        std::vector<std::string> queued;
        for (const Json& row : bench.page->deskQueue()) queued.push_back(row.value("copyId", std::string()));
        if (!done || queued != copyIds) {
            state.SkipWithError("the 20 scans were not all queued in order, once each");
            break;
        }
    }
    state.counters["last_scan_to_settled_ms"] = lastScanToSettled;
    bench.page->clearDeskQueue();
}
BENCHMARK(BM_DeskTwentyScansHundredMsApart)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 copies queued (untimed), then Enter in the empty item box issues them: timed to the cleared
// desk with the memo built and handed to the printer.
void BM_DeskIssueHundredToClearedDesk(benchmark::State& state) {
    auto& bench = deskPageBench();
    int member = desk::kMembersWithLoans + 700;
    for (auto _ : state) {
        state.PauseTiming();
        bench.page->clearDeskQueue();
        bench.chooseMember(member++);
        for (int i = 0; i < 100; ++i) {
            const std::string barcode = desk::copyBarcode(desk::availableCopy(nextAvailableCopy++));
            const auto rows = bench.desk.service->lookupCopies(desk::kTenant, barcode, desk::kLibrary, "issue");
            if (rows.size() == 1) bench.page->admitItem(rows.front());
        }
        bench::waitUntil([&] { return bench.settled(); });
        if (bench.page->deskQueue().size() != 100 || !bench.page->canRunDeskAction()) {
            const std::string why = "100 ready copies were not queued: " + bench.page->itemBox()->message().toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        const std::size_t printed = bench.printer->dialogJobs.size() + bench.printer->directJobs.size();
        state.ResumeTiming();
        deskBenchType(bench.page->itemBox(), "");
        if (!bench::waitUntil([&] { return bench.page->deskQueue().empty() && !bench.page->busy(); })) {
            state.SkipWithError("the desk was not cleared");
            break;
        }
        if (bench.printer->dialogJobs.size() + bench.printer->directJobs.size() != printed + 1) {
            state.SkipWithError("no memo was printed");
            break;
        }
    }
}
BENCHMARK(BM_DeskIssueHundredToClearedDesk)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace shelvora
