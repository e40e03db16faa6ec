// The application's life around its long passes, for the quit-during-pass benchmark: the
// process-wide store opened as main opens it, the same termination signals and session-end
// handling, the day's notification pass on a worker of its own and a membership renewal pass on
// the store's own worker, then the event loop and main's one shutdown.
//
// Usage: shelvora_quit_during_pass STORE TENANT ACTOR queued|sent COUNT
// It writes "ready" on its standard output once COUNT notices are queued (or sent), and quits as
// a closed window does when a byte arrives on its standard input (or on SIGTERM, SIGINT, SIGHUP).
// It exits 0 when the shutdown joined every worker and closed the store, 3 otherwise.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/application_shutdown.h"
#include "app/termination_signals.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_list_filters.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/implementations/sqlite/notification_pass_posting.h"
#include "core/services/implementations/sqlite/sqlite_notification_management_service.h"
#include "core/utils/background_executor.h"
#include "core/utils/background_shutdown.h"

namespace {

using namespace shelvora;

long long countDeliveries(SqliteDatabase& store, const std::string& tenant, const std::string& status) {
    return store.withConnection([&](sqlite::Connection& db) {
        const auto value = db.queryValue(
            "SELECT COUNT(*) FROM local_notification_deliveries WHERE tenant_id = ? AND status = ?",
            {tenant, status});
        return value ? value->toJson().get<long long>() : 0LL;
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s STORE TENANT ACTOR queued|sent COUNT\n", argv[0]);
        return 2;
    }
    const std::string file = argv[1], tenant = argv[2], actor = argv[3], phase = argv[4];
    const long long readyAt = std::atoll(argv[5]);
    const bool sending = phase == "sent";

    QGuiApplication application(argc, argv);
    const TerminationSignals terminationSignals;
    installSessionEndHandling(application);

    SqliteDatabase::configure(testing::storeOptions(file, std::make_shared<testing::FixedKeyProvider>(testing::kKeyA)));
    SqliteDatabase& store = SqliteDatabase::instance();
    store.init();
    store.setCurrentActorContext(true, {}, actor, std::nullopt, tenant);

    // As the backend manager holds them: the service and the executor of its passes, released with
    // the application state during the shutdown.
    auto notifications = std::make_shared<SqliteNotificationManagementService>(store, NotificationSenderSettings{});
    auto passes = std::make_shared<ThreadBackgroundExecutor>("notification passes");
    {
        // The members page's first read starts the renewal pass, as a librarian's opening it does.
        store.members().startRenewalPasses();
        members::MemberListPage firstPage;
        firstPage.limit = 50;
        store.members().getMemberRows(tenant, {}, firstPage);
        postNotificationPass(store, notifications, *passes, tenant, "QuitDuringPass");

        // A window close: one byte on the standard input.
        QSocketNotifier closeWindow(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&closeWindow, &QSocketNotifier::activated, [&closeWindow] {
            closeWindow.setEnabled(false);
            quitLikeWindowClose();
        });
        QTimer watch;
        bool told = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A pass sends one batch of 25; the application starts the next on the desk's next
            // change or the dashboard's next look, here as soon as one ends (a busy desk), so the
            // sending goes on until the quit (a pass already waiting takes the request).
            if (sending && !background_shutdown::requested())
                postNotificationPass(store, notifications, *passes, tenant, "QuitDuringPass");
            if (told || countDeliveries(store, tenant, phase) < readyAt) return;
            told = true;
            if (!sending) watch.stop();
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        });
        watch.start(5);
        QGuiApplication::exec();
    }

    // main's one shutdown, as the application runs it; its steps' times go to the standard error.
    const auto loopEnded = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point workersJoined, stateReleased;
    const ShutdownOutcome outcome = shutdownApplication([&] {
        workersJoined = std::chrono::steady_clock::now();
        passes.reset();
        notifications.reset();
        stateReleased = std::chrono::steady_clock::now();
    });
    const auto since = [loopEnded](std::chrono::steady_clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - loopEnded).count();
    };
    std::fprintf(stderr,
                 "shutdown: workers joined %.1f ms, state released %.1f ms, store closed %.1f ms after the event loop "
                 "ended\n",
                 since(workersJoined), since(stateReleased), since(std::chrono::steady_clock::now()));
    for (const auto& name : outcome.stillRunning) std::fprintf(stderr, "still running: %s\n", name.c_str());
    const bool clean = outcome.stillRunning.empty() && outcome.storeClosed && !store.isOpen() &&
                       background_shutdown::runningExecutors() == 0;
    if (!clean) std::fprintf(stderr, "the shutdown left work or the store open\n");
    return clean ? 0 : 3;
}
