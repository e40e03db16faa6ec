#include "core/database/sqlite/modules/collection_items/bulk_import_support.h"

#include <algorithm>

namespace shelvora::collection {

std::string questionMarks(std::size_t n) {
    std::string marks;
    marks.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) marks += i == 0 ? "?" : ", ?";
    return marks;
}

void forEachValueGroup(const std::vector<std::string>& values, std::size_t groupSize,
                       const std::function<void(const std::string& marks, const sqlite::Params& group)>& read) {
    for (std::size_t start = 0; start < values.size(); start += groupSize) {
        const std::size_t end = std::min(values.size(), start + groupSize);
        sqlite::Params group;
        group.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) group.emplace_back(values[i]);
        read(questionMarks(end - start), group);
    }
}

void keepGreatestId(std::map<std::string, std::string>& map, const std::string& key, const std::string& id) {
    auto [it, inserted] = map.try_emplace(key, id);
    if (!inserted && it->second < id) it->second = id;
}

void QueuedWrites::add(std::string sql, sqlite::Params params) { _writes.emplace_back(std::move(sql), std::move(params)); }

void QueuedWrites::append(QueuedWrites&& other) {
    for (auto& write : other._writes) _writes.push_back(std::move(write));
    other._writes.clear();
}

void QueuedWrites::commit(sqlite::Connection& db) {
    if (_writes.empty()) return;
    const sqlite::StatementCacheScope statements(db);
    for (const auto& [sql, params] : _writes) db.execute(sql, params);
    _writes.clear();
}

void StepTimings::add(const char* name, std::chrono::steady_clock::time_point start) {
    const long long elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    Json& entry = _timing[name];
    entry = (entry.is_number_integer() ? entry.get<long long>() : 0) + elapsed;
}

}  // namespace shelvora::collection
