#include "core/database/sqlite/modules/dashboard/dashboard_tally_walker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <sqlcipher/sqlite3.h>

#include "core/database/sqlite/modules/dashboard/dashboard_tallies.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/unflushed_run.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"
#include "core/utils/thread_priority.h"

namespace shelvora::dashboard {
namespace {

constexpr std::size_t kMostRowsPerRange = 1 << 20;
constexpr std::size_t kFirstRowsPerRange = 2048;
constexpr auto kHoldAim = std::chrono::milliseconds(40);
// A range read ahead holds nothing: longer ones cost fewer transactions, shorter ones less work
// lost to a commit that comes in meanwhile. Each adding commits, and another connection's commit
// makes a reader drop its whole cache, so every reading starts by reading the trees' upper pages
// again on each reader: on a busy disk at 1M copies (about 134k leaves to count), readings of
// 100 ms asked the system for 173-213k pages, readings of 250 ms for 158-165k.
constexpr auto kReadAim = std::chrono::milliseconds(250);
// All readers together weigh less than one thread of normal priority (a nice of 18 weighs about a
// fifty-seventh of one), so they share what the desk leaves however many there are.
constexpr int kReaderNice = 18;

sqlite::HoldPacedBatch pacedByHold() { return {kMostRowsPerRange, kFirstRowsPerRange, kHoldAim}; }
sqlite::HoldPacedBatch pacedByRead() { return {kMostRowsPerRange, kFirstRowsPerRange, kReadAim}; }

}  // namespace

DashboardTallyWalker::DashboardTallyWalker(SqliteDatabase& database, std::shared_ptr<BackgroundExecutor> executor)
    : _database(database),
      _executor(std::move(executor)),
      _rows(pacedByHold()),
      _aheadRows(pacedByRead()) {}

DashboardTallyWalker::~DashboardTallyWalker() {
    std::lock_guard run(_runMutex);
    endRun();
}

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
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
    }
    // A read ahead stops at once; a range that writes ends its connections when it is done.
    for (auto& reading : _reading) {
        if (sqlite3* handle = reading.load()) sqlite3_interrupt(handle);
    }
    std::unique_lock run(_runMutex, std::try_to_lock);
    if (run) endRun();
}

void DashboardTallyWalker::endRun() {
    if (_run) {
        try {
            _run->settle();
        } catch (const std::exception&) {
            // The store's own checkpoints copy the log later.
        }
        _run.reset();
    }
    _readers.clear();
    _snapshotRefused = false;
}

bool DashboardTallyWalker::follow(const std::string& group) {
    // A row of another group costs another time: its pacing starts again from a small range, else
    // the first member range took the size the cheaper copy rows had grown to.
    if (group == _group) return false;
    _group = group;
    _rows = pacedByHold();
    _aheadRows = pacedByRead();
    return true;
}

bool DashboardTallyWalker::openReaders() {
    if (_readerRefused) return false;
    if (!_readers.empty()) return true;
    const auto file = _database.databasePath();
    if (!file) {
        _readerRefused = true;
        return false;
    }
    for (std::size_t at = 0; at < kReaders; ++at) {
        // Keyed with the store's key, read only. A range's rows are read once: the cache
        // keeps the tree's upper pages that every range reads again (2 MB each, 96 MB for all).
        _readers.push_back(_database.openPortableDatabase(*file, true, true));
        _readers.back().execute("PRAGMA cache_size = -2048");
    }
    return true;
}

void DashboardTallyWalker::onEachReader(const std::function<void(std::size_t)>& work) {
    std::array<std::exception_ptr, kReaders> failed;
    // Each on a thread of its own that ends with its work, below the desk's priority: while the
    // readers wait for the disk they cost nothing, and once their pages are cached they would
    // otherwise take the processors from the desk's own work. What holds the store stays on the
    // walk's thread at its usual priority.
    std::vector<std::thread> readers;
    for (std::size_t at = 0; at < _readers.size(); ++at) {
        readers.emplace_back([&, at] {
            lowerCurrentThreadPriority(kReaderNice);
            _reading[at] = _readers[at].handle();
            try {
                work(at);
            } catch (...) {
                failed[at] = std::current_exception();
            }
            _reading[at] = nullptr;
        });
    }
    for (auto& reader : readers) reader.join();
    for (const auto& failure : failed) {
        if (failure) std::rethrow_exception(failure);
    }
}

std::optional<bool> DashboardTallyWalker::countCopiesAtOnce() {
    if (_snapshotRefused || !openReaders()) return std::nullopt;
    const auto walking = walkingTallyGroups(_readers.front());
    if (std::find(walking.begin(), walking.end(), "copies") == walking.end()) return std::nullopt;
    // Each reader reads the schema now, not with the store held below.
    for (auto& reader : _readers) reader.queryValue("SELECT COUNT(*) FROM dashboard_tally_walk");
    if (!_run) _run = std::make_unique<sqlite::UnflushedRun>(_database);
    const std::int64_t token = newCopyTallySnapshotToken();
    struct TokenEnd {
        std::int64_t token;
        ~TokenEnd() { endCopyTallySnapshotToken(token); }
    } tokenEnd{token};
    std::size_t reading = 0;
    const auto endReading = [&] {
        for (std::size_t at = 0; at < reading; ++at) {
            try {
                _readers[at].execute("ROLLBACK");
            } catch (const std::exception&) {
                // Not reading: nothing to end.
            }
        }
        reading = 0;
    };
    std::optional<std::int64_t> after;
    try {
        _run->transaction([&](sqlite::Connection& db) {
            after = copyTallySnapshotMark(db);
            if (!after) return;
            // Every reader's snapshot is the state this transaction began from: no copy changes
            // before its commit marks the count, and every write after it is counted by the triggers.
            for (auto& reader : _readers) {
                reader.execute("BEGIN");
                ++reading;
                if (!reader.queryValue("SELECT walked FROM dashboard_tally_walk WHERE tally_group = 'copies'")) {
                    throw std::runtime_error("a reader did not see the copies' count under way");
                }
            }
            markCopyTallySnapshot(db, token);
        });
        if (!after) {
            endReading();
            return std::nullopt;
        }
        // The copies' keys at rowids spread over the table split them between the readers, a few
        // slices each, taken in turn as each reader ends one.
        constexpr int kSamplesPerReader = 4;
        const int samples = static_cast<int>(_readers.size()) * kSamplesPerReader;
        std::vector<std::vector<std::vector<sqlite::Value>>> sampled(_readers.size());
        onEachReader([&](std::size_t at) {
            sampled[at] = sampleCopyTallyKeys(_readers[at], *after, static_cast<int>(at) * kSamplesPerReader,
                                              kSamplesPerReader, samples);
        });
        std::vector<std::vector<sqlite::Value>> keys;
        for (auto& some : sampled) keys.insert(keys.end(), some.begin(), some.end());
        DashboardTallyCounts counts(2);
        std::mutex countsMutex;
        std::vector<std::int64_t> counted;
        for (const auto slice : {CopyTallySlice::byType, CopyTallySlice::byHour}) {
            const auto bounds = copyTallySliceBounds(keys, slice);
            std::atomic<std::size_t> next{0};
            // The hours' slices only read `counted`, which the counted copies' slices made.
            onEachReader([&](std::size_t reader) {
                std::vector<std::int64_t> rowids;
                for (std::size_t at = next++; at <= bounds.size(); at = next++) {
                    const auto sliceCounts = countCopyTallySlice(
                        _readers[reader], slice, *after, at > 0 ? &bounds[at - 1] : nullptr,
                        at < bounds.size() ? &bounds[at] : nullptr, slice == CopyTallySlice::byType ? rowids : counted);
                    std::lock_guard lock(countsMutex);
                    for (std::size_t tally = 0; tally < counts.size() && tally < sliceCounts.size(); ++tally) {
                        counts[tally].insert(counts[tally].end(), sliceCounts[tally].begin(), sliceCounts[tally].end());
                    }
                }
                if (slice != CopyTallySlice::byType) return;
                std::lock_guard lock(countsMutex);
                counted.insert(counted.end(), rowids.begin(), rowids.end());
            });
            if (slice == CopyTallySlice::byType) std::sort(counted.begin(), counted.end());
        }
        endReading();
        {
            std::lock_guard lock(_mutex);
            if (_stopped) return std::nullopt;
        }
        std::optional<bool> left;
        _run->transaction([&](sqlite::Connection& db) { left = addCopyTallySnapshot(db, token, counts); });
        // Begun again meanwhile: the walk goes on from where that left it.
        return left.value_or(true);
    } catch (const std::exception& error) {
        endReading();
        std::lock_guard lock(_mutex);
        if (!_stopped) SupportLogger::error("DashboardTallyWalker", "Counting the copies at once failed", error.what());
        // The count is begun again and walked in ranges.
        _snapshotRefused = true;
        return std::nullopt;
    }
}

std::vector<DashboardTalliesReadAhead> DashboardTallyWalker::readAhead(std::size_t rows) {
    std::vector<DashboardTalliesReadAhead> ranges;
    if (_readerRefused) return ranges;
    try {
        if (!openReaders()) return ranges;
        {
            std::lock_guard lock(_mutex);
            if (_stopped) return ranges;
        }
        std::array<std::optional<DashboardTalliesReadAhead>, kReaders> read;
        onEachReader([&](std::size_t at) {
            read[at] = countDashboardTalliesAhead(_readers[at], static_cast<std::int64_t>(rows),
                                                  static_cast<std::int64_t>(at * rows));
        });
        for (std::size_t at = 0; at < kReaders; ++at) {
            if (!read[at]) break;
            ranges.push_back(std::move(*read[at]));
        }
    } catch (const std::exception& error) {
        // The ranges are counted with the store held from here on.
        std::lock_guard lock(_mutex);
        if (!_stopped) SupportLogger::error("DashboardTallyWalker", "Reading the next range ahead failed", error.what());
        _readers.clear();
        _readerRefused = !_stopped;
        ranges.clear();
    }
    return ranges;
}

void DashboardTallyWalker::walkOneRange() {
    std::lock_guard run(_runMutex);
    {
        std::lock_guard lock(_mutex);
        _posted = false;
        if (_stopped) {
            endRun();
            return;
        }
    }
    bool more = false;
    try {
        if (const auto left = countCopiesAtOnce()) {
            more = *left;
            if (more) {
                start();
                return;
            }
            if (_run) _run->finish();
            endRun();
            return;
        }
        {
            std::lock_guard lock(_mutex);
            if (_stopped) {
                endRun();
                return;
            }
        }
        std::size_t aheadRows = 0;
        {
            std::lock_guard lock(_mutex);
            aheadRows = _aheadRows.size();
        }
        // Pacing only: how long the reading took, not a time of the library's.
        const auto reading = std::chrono::steady_clock::now();
        const auto ahead = readAhead(aheadRows);
        const auto read = std::chrono::steady_clock::now() - reading;
        bool paced = false;  // whether the reading's size was this group's
        {
            std::lock_guard lock(_mutex);
            if (_stopped) {
                endRun();
                return;
            }
            paced = !ahead.empty() && !follow(ahead.front().group);
        }
        if (!_run) _run = std::make_unique<sqlite::UnflushedRun>(_database);
        bool added = false;
        const auto took = _run->transaction([&](sqlite::Connection& db) {
            const auto held = std::chrono::steady_clock::now();
            for (std::size_t at = 0; at < ahead.size(); ++at) {
                const auto left = addDashboardTalliesReadAhead(db, _readers[at], ahead[at]);
                if (!left) break;
                more = *left;
                added = true;
                if (!more) break;
            }
            if (added) return;
            // Something was written meanwhile: the range is counted again as it now stands (its
            // pages are warm from the reading).
            const auto walking = walkingTallyGroups(db);
            std::size_t rows = 0;
            {
                std::lock_guard lock(_mutex);
                if (!walking.empty()) follow(walking.front());
                rows = _rows.size();
            }
            // Pages the read ahead missed (a range of another group, a cold disk) end the range
            // once its time is spent; the next one is smaller.
            more = walkDashboardTallies(db, static_cast<std::int64_t>(rows),
                                        [&] { return std::chrono::steady_clock::now() - held >= kHoldAim; });
        });
        {
            std::lock_guard lock(_mutex);
            if (!added) _rows.held(took);
            // Sized so that the reading takes about its aim and the adding holds the store about
            // as long as a range counted with it held.
            if (paced) _aheadRows.held(std::max(read, added ? took * kReadAim.count() / kHoldAim.count() : read));
        }
        // The store stays free about as long as the range held it, so that a summary's short reads,
        // each queued behind a range otherwise, run together between two ranges.
        if (more) std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(took, kHoldAim));
    } catch (const std::exception& error) {
        // The count stays under way; the next summary starts the walk again.
        SupportLogger::error("DashboardTallyWalker", "Counting the dashboard tallies stopped", error.what());
        endRun();
        return;
    }
    if (!more) {
        // Every range so far reaches the disk.
        try {
            if (_run) _run->finish();
        } catch (const std::exception& error) {
            SupportLogger::error("DashboardTallyWalker", "Flushing the counted dashboard tallies failed", error.what());
        }
        endRun();
        return;
    }
    start();
    std::lock_guard lock(_mutex);
    if (_stopped) endRun();
}

}  // namespace shelvora::dashboard
