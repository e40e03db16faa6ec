#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"

// Small pieces every step of the bulk import shares: IN lists taken in groups, statements queued
// and run as one unit, and the rule that the greatest id answers a key that several rows give.
namespace shelvora::collection {

// Values per IN list of the bulk readers; the library catalogue reads also bind the library list.
inline constexpr std::size_t kBulkReadGroup = 400;
inline constexpr std::size_t kBulkCatalogGroup = 300;

// "?, ?, ?" with n marks.
std::string questionMarks(std::size_t n);

// Runs `read` once per non-empty group of at most groupSize values, with the group's marks.
void forEachValueGroup(const std::vector<std::string>& values, std::size_t groupSize,
                       const std::function<void(const std::string& marks, const sqlite::Params& group)>& read);

// Enters id under key unless a greater id is there already, so that the answer never depends on
// the order in which the engine returns rows.
void keepGreatestId(std::map<std::string, std::string>& map, const std::string& key, const std::string& id);

// Statements queued during a step and run in order, each prepared once, when the step commits.
class QueuedWrites {
public:
    void add(std::string sql, sqlite::Params params);
    // Moves the other queue's statements to the end of this one.
    void append(QueuedWrites&& other);
    bool empty() const { return _writes.empty(); }
    // Runs every queued statement on the caller's transaction and empties the queue.
    void commit(sqlite::Connection& db);

private:
    std::vector<std::pair<std::string, sqlite::Params>> _writes;
};

// Adds the milliseconds of each named step to the run's timing map (a name used again adds up),
// also when the step raises.
class StepTimings {
public:
    explicit StepTimings(Json& timing) : _timing(timing) {}

    template <typename Step>
    decltype(auto) timed(const char* name, Step&& step) {
        const Clock started(*this, name);
        return step();
    }

private:
    struct Clock {
        Clock(StepTimings& owner, const char* name)
            : owner(owner), name(name), start(std::chrono::steady_clock::now()) {}
        ~Clock() { owner.add(name, start); }
        StepTimings& owner;
        const char* name;
        std::chrono::steady_clock::time_point start;
    };
    void add(const char* name, std::chrono::steady_clock::time_point start);

    Json& _timing;
};

}  // namespace shelvora::collection
