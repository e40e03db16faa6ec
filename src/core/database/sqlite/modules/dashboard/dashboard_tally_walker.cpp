#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"

namespace shelvora::dashboard {
namespace {

constexpr std::size_t kMostRowsPerRange = 1 << 20;
constexpr std::size_t kFirstRowsPerRange = 2048;
constexpr auto kHoldAim = std::chrono::milliseconds(40);

}  // namespace

DashboardTallyWalker::DashboardTallyWalker(SqliteDatabase& database, std::shared_ptr<BackgroundExecutor> executor)
    : _database(database), _executor(std::move(executor)), _rows(kMostRowsPerRange, kFirstRowsPerRange, kHoldAim) {}

void DashboardTallyWalker::start() {
    {
        std::lock_guard lock(_mutex);
        if (_posted || _stopped || !_executor) return;
        _posted = true;
    }
    _executor->post([weak = weak_from_this()] {
        if (const auto walker = weak.lock()) walker->walkOneRange();
    });
}

void DashboardTallyWalker::stop() {
    std::lock_guard lock(_mutex);
    _stopped = true;
}

void DashboardTallyWalker::walkOneRange() {
    {
        std::lock_guard lock(_mutex);
        _posted = false;
        if (_stopped) return;
    }
    bool more = false;
    try {
        // Pacing only: how long this range held the store, not a time of the library's.
        const auto began = std::chrono::steady_clock::now();
        _database.executeTransaction([&](sqlite::Connection& db) {
            // A row of another group costs another time: its pacing starts again from a small range,
            // else the first member range took the size the cheaper copy rows had grown to.
            const auto walking = walkingTallyGroups(db);
            std::size_t rows = 0;
            {
                std::lock_guard lock(_mutex);
                if (!walking.empty() && walking.front() != _group) {
                    _group = walking.front();
                    _rows = sqlite::HoldPacedBatch(kMostRowsPerRange, kFirstRowsPerRange, kHoldAim);
                }
                rows = _rows.size();
            }
            more = walkDashboardTallies(db, static_cast<std::int64_t>(rows));
        });
        const auto took = std::chrono::steady_clock::now() - began;
        {
            std::lock_guard lock(_mutex);
            _rows.held(took);
        }
        // The store stays free about as long as the range held it, so that a summary's short reads,
        // each queued behind a range otherwise, run together between two ranges.
        if (more) std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(took, kHoldAim));
    } catch (const std::exception& error) {
        // The count stays under way; the next summary starts the walk again.
        SupportLogger::error("DashboardTallyWalker", "Counting the dashboard tallies stopped", error.what());
        return;
    }
    if (more) start();
}

}  // namespace shelvora::dashboard
