// Closing the program while its long passes run, at library size: the desk's library of 1M
// copies, 200k members and 20k open loans (2,000 long overdue) with the loan reminders on and an
// SMS gateway on 127.0.0.1. The program (shelvora_quit_during_pass: the application's store,
// signals, session-end handling and shutdown around the day's notification pass and a membership
// renewal pass) is quit while the pass queues the day's 4,000 notices, or while it sends them:
// arg 0 as a closed window, arg 1 by SIGTERM.
// Goal: from the quit to the process gone <= 1 s, every worker joined and the store closed (the
// program says so by its exit code); the store then shows a closed session (no whole-file check
// at the next start), its next opening takes as long as one after a normal close, it passes
// quick_check and no notice is left half-sent. The store is never analysed; each run works on a
// copy of the kept "shelvora-desk-scale-v1.sqlite".
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_store.h"
#include "desk_scale_fixture.h"
#include "overdue_sms_reminders.h"
#include "core/database/sqlite/store_soundness.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "support/fake_http_server.h"

extern char** environ;

namespace {

using namespace shelvora;
using namespace shelvora::bench::desk_scale;
namespace startup = shelvora::bench::startup;
using SteadyClock = std::chrono::steady_clock;

double msBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The time init() takes on a new store object over `file`, which is closed again after `then`.
template <typename Then>
double timedOpening(const std::filesystem::path& file, Then&& then) {
    SqliteDatabase store(testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    const auto started = SteadyClock::now();
    store.init();
    const double took = msBetween(started, SteadyClock::now());
    then(store);
    store.close();
    return took;
}

// The program, started with pipes on its standard input (a byte quits it as a closed window
// does) and output (it writes "ready" once the pass is where the run wants it).
class QuitDuringPassProgram {
public:
    QuitDuringPassProgram(const std::filesystem::path& file, const char* phase, int readyAt) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("no pipes for the program");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        const std::string program = SHELVORA_QUIT_DURING_PASS_PROGRAM, count = std::to_string(readyAt);
        const std::string path = file.string(), tenant = startup::kTenant, actor = kActor;
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(path.c_str()),
                                const_cast<char*>(tenant.c_str()), const_cast<char*>(actor.c_str()),
                                const_cast<char*>(phase), const_cast<char*>(count.c_str()), nullptr};
        const int failed = posix_spawn(&_pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        _input = in[1];
        _output = out[0];
        if (failed != 0) throw std::runtime_error("the program did not start");
    }
    ~QuitDuringPassProgram() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        ::close(_input);
        ::close(_output);
    }

    // Whether it said "ready" within the time.
    bool waitUntilReady(std::chrono::seconds within) {
        pollfd watched{_output, POLLIN, 0};
        std::string said;
        const auto until = SteadyClock::now() + within;
        while (said.find("ready") == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[64];
            const ssize_t read = ::read(_output, buffer, sizeof buffer);
            if (read <= 0) return false;
            said.append(buffer, static_cast<std::size_t>(read));
        }
        return true;
    }
    void closeWindow() { [[maybe_unused]] const auto written = ::write(_input, "q", 1); }
    void terminate() { ::kill(_pid, SIGTERM); }
    // Waits for the process to end; answers its exit code (-1 after a signal).
    int waitUntilGone() {
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t _pid = -1;
    int _input = -1, _output = -1;
};

testing::FakeHttpServer& smsGateway() {
    static testing::FakeHttpServer gateway;
    static const bool answering = [] {
        gateway.keepRequestBodies(false);
        gateway.on("POST", "/send", testing::FakeHttpResponse::text(200, "ok"));
        return true;
    }();
    (void)answering;
    return gateway;
}

// Arg 0: how it is quit (0 its window closed, 1 SIGTERM); arg 1: when (0 once 200 notices are
// queued, 1 once 100 are sent).
void BM_QuitDuringTheNotificationAndRenewalPasses(benchmark::State& state) {
    const auto pristine = bench::pristineBenchStore("shelvora-desk-scale-v1.sqlite", seedDeskScaleStore, kActor);
    const bool bySignal = state.range(0) == 1;
    const bool whileSending = state.range(1) == 1;
    testing::ScopedEnvironment offscreen("QT_QPA_PLATFORM", "offscreen");
    double longestQuit = 0, openingAfterClose = 0, openingAfterQuit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchStoreCopy copy(pristine, kActor);
        {
            SqliteNotificationManagementService service(*copy.store, NotificationSenderSettings{});
            switchOnOverdueSmsReminders(*copy.store, service, smsGateway().url("/send"));
        }
        copy.flushToDisk();
        copy.store->close();
        const auto file = copy.file();
        openingAfterClose = std::max(openingAfterClose, timedOpening(file, [](SqliteDatabase&) {}));
        {
            // The program's passes plan their statements without statistics, as everywhere here.
            auto direct = testing::openDirect(file, testing::kKeyA);
            direct.execute("DROP TABLE IF EXISTS sqlite_stat1");
            direct.execute("DROP TABLE IF EXISTS sqlite_stat4");
        }
        const auto started = SteadyClock::now();
        QuitDuringPassProgram program(file, whileSending ? "sent" : "queued", whileSending ? 100 : 200);
        // The first pass queues the day's 4,000 notices before any is sent: minutes on a busy machine.
        if (!program.waitUntilReady(std::chrono::seconds(900))) {
            state.SkipWithError("the pass never reached the point of the quit");
            break;
        }
        const double reached = msBetween(started, SteadyClock::now()) / 1000;
        state.ResumeTiming();
        const auto quit = SteadyClock::now();
        if (bySignal) {
            program.terminate();
        } else {
            program.closeWindow();
        }
        const int code = program.waitUntilGone();
        const double took = msBetween(quit, SteadyClock::now());
        state.PauseTiming();
        longestQuit = std::max(longestQuit, took);
        if (code != 0) {
            state.SkipWithError("the program's shutdown left work running or the store open");
            break;
        }
        if (store_soundness::lastSessionEndedUncleanly(file)) {
            state.SkipWithError("the next start would check the whole file");
            break;
        }
        std::string check;
        long long halfSent = -1, queued = 0, sent = 0;
        const double opening = timedOpening(file, [&](SqliteDatabase& store) {
            store.withConnection([&](sqlite::Connection& db) {
                check = db.queryValue("PRAGMA quick_check")->toJson().get<std::string>();
                const auto count = [&db](const char* status) {
                    return db.queryValue("SELECT COUNT(*) FROM local_notification_deliveries WHERE status = ?", {status})
                        ->toJson()
                        .get<long long>();
                };
                halfSent = count("processing");
                queued = count("queued");
                sent = count("sent");
            });
        });
        openingAfterQuit = std::max(openingAfterQuit, opening);
        std::fprintf(stderr,
                     "run: quit point reached after %.0f s; quit to gone %.1f ms; opening after it %.1f ms; %lld queued, "
                     "%lld sent left\n",
                     reached, took, opening, queued, sent);
        if (check != "ok") state.SkipWithError(("quick_check: " + check).c_str());
        if (halfSent != 0) state.SkipWithError("a notice was left half-sent");
        state.ResumeTiming();
    }
    state.counters["longestQuitToGoneMs"] = longestQuit;
    state.counters["openingAfterNormalCloseMs"] = openingAfterClose;
    state.counters["openingAfterQuitMs"] = openingAfterQuit;
}
BENCHMARK(BM_QuitDuringTheNotificationAndRenewalPasses)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
