#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace shelvora {
class SqliteDatabase;
}

namespace shelvora::collection {

// Merges the catalogue's search indexes where no one waits on it: a book typed in, edited or
// deleted adds its segments without merging (TextIndexWritesApart), and these passes fold them in
// bounded steps, each a transaction of its own, so the store's lock is free between them and a
// book typed in meanwhile waits for one step at most. No step runs while an import's call merges
// with steps of its own. Once mergeAtIdle() is called, each change to the store
// posts a pass to the store's background work (one waits at a time).
class SearchTextIdleMerges {
public:
    explicit SearchTextIdleMerges(SqliteDatabase& database);
    // A pass already posted finds nothing to do once this is gone.
    ~SearchTextIdleMerges();
    SearchTextIdleMerges(const SearchTextIdleMerges&) = delete;
    SearchTextIdleMerges& operator=(const SearchTextIdleMerges&) = delete;

    // From now on each change to the store posts a pass unless one waits to run.
    void mergeAtIdle();
    // The pass now: every step the levels ask for, until none (errors reach the caller).
    void mergeNow();
    // The steps made so far and the longest of them.
    long long steps() const;
    std::chrono::steady_clock::duration longestStep() const;

    // Shared with the passes posted.
    struct State;

private:
    std::shared_ptr<State> _state;
    std::optional<unsigned long long> _listener;
};

}  // namespace shelvora::collection
