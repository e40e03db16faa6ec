#pragma once

#include <malloc.h>
#include <sqlcipher/sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

// A trace of the process's memory while a long benchmark runs, for finding where its peak lies
// and what holds it: every half second (and at each mark) one line of the resident set's parts
// (/proc/self/status), the allocator's figures (mallinfo2) and the engine's own allocations, each
// in MiB, under the name of the step then running, with the page cache of a followed connection
// and the statement it last started. It runs only when SHELVORA_BENCH_MEMORY_TRACE names the file to write; the peak
// counters alone cannot tell a step's peak from its end, nor which statement holds it.
namespace shelvora::bench {

class MemoryTrace {
public:
    MemoryTrace() {
        const char* file = std::getenv("SHELVORA_BENCH_MEMORY_TRACE");
        if (file == nullptr || *file == '\0') return;
        _out.open(file);
        if (!_out) return;
        _out << "seconds\tstep\tvm_rss\tvm_hwm\trss_anon\trss_file\trss_shmem\tarena\tuordblks\tfordblks\thblkhd"
                "\tpage_cache\tstatement\n";
        _started = std::chrono::steady_clock::now();
        _sampler = std::thread([this] {
            std::unique_lock lock(_lock);
            while (!_stopping) {
                sampleLocked();
                _wake.wait_for(lock, std::chrono::milliseconds(500));
            }
        });
    }

    ~MemoryTrace() {
        if (!_sampler.joinable()) return;
        {
            std::lock_guard lock(_lock);
            _stopping = true;
            sampleLocked();
        }
        _wake.notify_all();
        _sampler.join();
    }

    MemoryTrace(const MemoryTrace&) = delete;
    MemoryTrace& operator=(const MemoryTrace&) = delete;

    // Names in each sample the statement `db` last started (statements of triggers aside).
    void followStatements(sqlite3* db) {
        if (!_sampler.joinable()) return;
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &MemoryTrace::started, this);
    }

    // The step that starts now; the sample taken here closes the step before it.
    void mark(const std::string& step) {
        if (!_sampler.joinable()) return;
        std::lock_guard lock(_lock);
        sampleLocked();
        _step = step;
    }

private:
    static int started(unsigned, void* context, void* statement, void* text) {
        auto* trace = static_cast<MemoryTrace*>(context);
        // The page cache's size is read here, on the connection's own thread: a long statement
        // holds the connection, and its triggers' statements report on the way.
        const auto now = std::chrono::steady_clock::now();
        if (now - trace->_cacheRead > std::chrono::milliseconds(200)) {
            int used = 0;
            int highest = 0;
            sqlite3_db_status(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)), SQLITE_DBSTATUS_CACHE_USED, &used,
                              &highest, 0);
            trace->_cacheBytes = used;
            trace->_cacheRead = now;
        }
        const char* sql = static_cast<const char*>(text);
        if (sql == nullptr || (sql[0] == '-' && sql[1] == '-')) return 0;
        std::lock_guard lock(trace->_statementLock);
        std::size_t length = 0;
        for (; length + 1 < sizeof trace->_statement && sql[length] != '\0'; ++length) {
            const char c = sql[length];
            trace->_statement[length] = c == '\t' || c == '\n' ? ' ' : c;
        }
        trace->_statement[length] = '\0';
        return 0;
    }

    static double mib(double bytes) { return bytes / (1024.0 * 1024.0); }

    void sampleLocked() {
        double vmRss = 0, vmHwm = 0, rssAnon = 0, rssFile = 0, rssShmem = 0;
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            long long kib = 0;
            char name[32] = {};
            if (std::sscanf(line.c_str(), "%31[^:]: %lld kB", name, &kib) != 2) continue;
            const std::string key(name);
            const double value = static_cast<double>(kib) / 1024.0;
            if (key == "VmRSS") vmRss = value;
            else if (key == "VmHWM") vmHwm = value;
            else if (key == "RssAnon") rssAnon = value;
            else if (key == "RssFile") rssFile = value;
            else if (key == "RssShmem") rssShmem = value;
        }
        const struct mallinfo2 heap = mallinfo2();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _started).count();
        std::string statement;
        {
            std::lock_guard lock(_statementLock);
            statement = _statement;
        }
        char text[512];
        std::snprintf(text, sizeof text, "%.1f\t%s\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%.0f\t%s\n",
                      seconds, _step.c_str(), vmRss, vmHwm, rssAnon, rssFile, rssShmem,
                      mib(static_cast<double>(heap.arena)), mib(static_cast<double>(heap.uordblks)),
                      mib(static_cast<double>(heap.fordblks)), mib(static_cast<double>(heap.hblkhd)),
                      mib(static_cast<double>(_cacheBytes.load())), statement.c_str());
        _out << text << std::flush;
    }

    std::ofstream _out;
    std::chrono::steady_clock::time_point _started;
    std::mutex _lock;
    std::condition_variable _wake;
    bool _stopping = false;
    std::string _step = "start";
    std::mutex _statementLock;
    char _statement[120] = {};
    std::atomic<long long> _cacheBytes{0};
    std::chrono::steady_clock::time_point _cacheRead;
    std::thread _sampler;
};

}  // namespace shelvora::bench
