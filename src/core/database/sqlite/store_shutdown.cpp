#include "core/database/sqlite/store_shutdown.h"

#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/background_shutdown.h"
#include "core/utils/support_logger.h"

namespace shelvora {

ShutdownOutcome shutdownBackgroundWorkAndStore(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    ShutdownOutcome outcome;
    background_shutdown::request();
    SqliteDatabase* store = SqliteDatabase::configured() ? &SqliteDatabase::instance() : nullptr;
    outcome.stillRunning = background_shutdown::stopEveryExecutor(bound);
    if (store) {
        try {
            if (!store->shutdown(deadline)) outcome.stillRunning.push_back("store background work");
        } catch (const std::exception& error) {
            SupportLogger::error("Shutdown", "The local store did not close", error.what());
        }
        outcome.storeClosed = !store->isOpen();
    }
    for (const auto& name : outcome.stillRunning) {
        SupportLogger::error("Shutdown", "Background work outlasted the shutdown's bound", name);
    }
    return outcome;
}

}  // namespace shelvora
