// The member import dialog over 100,000 preview rows (a third with a wrong plan code), offscreen:
// - a keystroke in the preview search, then a filter change, each redrawn (goal 50 ms);
// - a page change (goal 30 ms);
// - "Skip this column" over every row, from the press to the rebuilt rows (goal 12 s), with the
//   number of progress reports the bar received;
// - a local run of 10,000 rows into an encrypted store through the member service, batches of
//   1000 (goal 60 s), with the longest the window went without handling events.
// Figures are wall time: the dialog's reading, checks and calls run on worker threads.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "core/database/sqlite/modules/members/member_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/implementations/sqlite/sqlite_member_service.h"
#include "core/utils/background_executor.h"
#include "features/members/presentation/member_import_dialog.h"
#include "support/member_import_samples.h"
#include "support/test_environment.h"
#include "ui_bench_teardown.h"

namespace shelvora {
namespace {

void waitUntil(const std::function<bool()>& done) {
    while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

MemberImportDialogInputs benchInputs() {
    MemberImportDialogInputs inputs;
    inputs.memberTypes = testing::memberImportSampleTypes();
    inputs.membershipPlans = testing::memberImportSamplePlans();
    inputs.libraries = testing::memberImportSampleLibraries(1);
    inputs.country = Country{"Bangladesh", "BD", "+880"};
    inputs.onImport = [](MemberImport import) { return testing::memberImportSampleSuccess(import.rows); };
    return inputs;
}

// One dialog with 100,000 validated rows, kept for the cases that only look at them.
struct ImportBenchDialog {
    testing::TemporaryDirectory folder;
    std::unique_ptr<MemberImportDialog> dialog;

    ImportBenchDialog() {
        const auto sheet = folder.path() / "members.csv";
        std::ofstream(sheet, std::ios::binary) << testing::memberImportSampleCsv(100000, 3);
        MemberImportDialogPlatform platform;
        platform.imageRoot = folder.path();
        platform.askDateFormat = [](QWidget*, const MemberImportDateDecision&, const std::string&) {
            return std::optional<std::string>("Y-m-d");
        };
        dialog = std::make_unique<MemberImportDialog>(benchInputs(), platform);
        dialog->resize(1120, 860);
        dialog->show();
        dialog->chooseSpreadsheet(sheet.string());
        dialog->validate();
        waitUntil([this] { return !dialog->isBusy(); });
        bench::uiBenchTeardowns().push_back([this] { dialog.reset(); });
    }
    static ImportBenchDialog& instance() {
        static ImportBenchDialog kept;
        return kept;
    }
};

void BM_ImportPreviewSearchKeystroke(benchmark::State& state) {
    auto& dialog = *ImportBenchDialog::instance().dialog;
    const QString texts[] = {QStringLiteral("student 4"), QStringLiteral("student 42"), QStringLiteral("student 421"),
                             QString()};
    std::size_t index = 0;
    for (auto _ : state) {
        dialog.searchField()->setText(texts[index++ % 4]);
        dialog.repaint();
    }
    state.counters["rows"] = static_cast<double>(dialog.previewRows().size());
}
BENCHMARK(BM_ImportPreviewSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_ImportPreviewFilterChange(benchmark::State& state) {
    auto& dialog = *ImportBenchDialog::instance().dialog;
    const char* filters[] = {"errors", "ready", "warnings", "all"};
    std::size_t index = 0;
    for (auto _ : state) {
        dialog.setFilter(filters[index++ % 4]);
        dialog.repaint();
    }
}
BENCHMARK(BM_ImportPreviewFilterChange)->Unit(benchmark::kMillisecond);

void BM_ImportPreviewPageChange(benchmark::State& state) {
    auto& dialog = *ImportBenchDialog::instance().dialog;
    dialog.setFilter("all");
    int page = 0;
    for (auto _ : state) {
        page = (page + 37) % 4000;
        dialog.setPage(page);
        dialog.repaint();
    }
}
BENCHMARK(BM_ImportPreviewPageChange)->Unit(benchmark::kMillisecond);

void BM_ImportSkipColumnOverEveryRow(benchmark::State& state) {
    auto& dialog = *ImportBenchDialog::instance().dialog;
    long long reports = 0;
    for (auto _ : state) {
        bool finished = false;
        reports = 0;
        dialog.applyRowOverride(2, {.values = {{"phone", ""}}}, {.applyColumn = true, .key = "phone"},
                                [&](long long, long long) { ++reports; },
                                [&](std::optional<MemberPreviewRow>) { finished = true; });
        waitUntil([&] { return finished; });
    }
    state.counters["progress_reports"] = static_cast<double>(reports);
}
BENCHMARK(BM_ImportSkipColumnOverEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

void seedImportRunStore(sqlite::Connection& db) {
    members::ensureMemberTables(db);
    db.execute(
        "INSERT INTO tenants (id, name, dialing_code, created_at, stationary_settings) VALUES ('org-1', 'Org', "
        "'+880', '2025-01-01', '{\"member_id\":{\"mode\":\"auto\",\"prefix\":\"LIB\"}}');"
        "INSERT INTO libraries (id, tenant_id, name, created_at) VALUES ('lib-1', 'org-1', 'Main Library', '2025-01-01');"
        "INSERT INTO member_types (id, tenant_id, name, code, default_password_hash, status) VALUES "
        "('type-student', 'org-1', 'Student', 'STU', 'bv_pwd_v1:bench', 'active');"
        "INSERT INTO member_type_fields (id, member_type_id, field_key, label, input_type, required) VALUES "
        "('f1', 'type-student', 'full_name', 'Full Name', 'text', 1), "
        "('f2', 'type-student', 'email', 'Email', 'email', 1), "
        "('f3', 'type-student', 'phone', 'Phone', 'phone', 0);"
        "INSERT INTO membership_plans (id, tenant_id, name, code, status) VALUES ('plan-basic', 'org-1', 'Basic Plan', "
        "'BASIC', 'active');");
}

void BM_ImportLocalRunOfTenThousandRows(benchmark::State& state) {
    long long longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing::IsolatedDataFolder data;
        SqliteDatabase store(testing::storeOptions(data.root() / "bench.sqlite",
                                                   std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
        store.init();
        store.setCurrentActorContext(true, {}, std::string("bench-admin"), std::nullopt, std::string("org-1"));
        store.executeTransaction([](sqlite::Connection& db) { seedImportRunStore(db); });
        auto service = std::make_shared<SqliteMemberService>(
            store, std::make_shared<UnavailableNotificationManagementService>(), std::make_shared<ManualBackgroundExecutor>());
        MemberImportDialogInputs inputs = benchInputs();
        MemberType student = inputs.memberTypes.front();
        student.fields.erase(std::remove_if(student.fields.begin(), student.fields.end(),
                                            [](const MemberTypeField& field) {
                                                return field.fieldKey != "full_name" && field.fieldKey != "email" &&
                                                       field.fieldKey != "phone";
                                            }),
                             student.fields.end());
        inputs.memberTypes = {student};
        inputs.membershipPlans.resize(1);
        inputs.memberIdSettings.settings.mode = "auto";
        inputs.onImport = memberImportAction(service, "org-1");
        const auto sheet = data.root() / "members.csv";
        std::ofstream(sheet, std::ios::binary) << testing::memberImportSampleCsv(10000);
        MemberImportDialogPlatform platform;
        platform.imageRoot = data.root();
        MemberImportDialog dialog(inputs, platform);
        dialog.show();
        dialog.chooseSpreadsheet(sheet.string());
        dialog.validate();
        waitUntil([&] { return !dialog.isBusy(); });
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        long long last = 0;
        longestGap = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const long long now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        tick.start();
        dialog.importValidRows();
        waitUntil([&] { return !dialog.isBusy(); });
        tick.stop();
        if (dialog.progress()->success != 10000) state.SkipWithError(dialog.error().value_or("not every row").c_str());
        state.PauseTiming();
        dialog.hide();
        QThreadPool::globalInstance()->waitForDone();
        state.ResumeTiming();
    }
    state.counters["longest_ui_gap_ms"] = static_cast<double>(longestGap);
}
BENCHMARK(BM_ImportLocalRunOfTenThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace shelvora
