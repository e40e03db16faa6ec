// The change set of an audit entry with 500 keys (a large record with custom fields).
// Goal: at most 5 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "features/audit/domain/audit_change_set.h"

namespace shelvora {
namespace {

void BM_AuditChangeSet500Keys(benchmark::State& state) {
    nlohmann::ordered_json before = nlohmann::ordered_json::object();
    nlohmann::ordered_json after = nlohmann::ordered_json::object();
    nlohmann::ordered_json fieldsBefore = nlohmann::ordered_json::array();
    nlohmann::ordered_json fieldsAfter = nlohmann::ordered_json::array();
    for (int i = 0; i < 400; ++i) {
        const std::string key = "field_" + std::to_string(i);
        before[key] = i % 3 == 0 ? nlohmann::ordered_json(i) : nlohmann::ordered_json("value " + std::to_string(i));
        after[key] = i % 2 == 0 ? nlohmann::ordered_json(std::to_string(i)) : nlohmann::ordered_json("changed " + std::to_string(i));
    }
    for (int i = 0; i < 100; ++i) {
        fieldsBefore.push_back({{"field_key", "custom_" + std::to_string(i)}, {"label", "Custom " + std::to_string(i)}, {"value", i}});
        fieldsAfter.push_back({{"field_key", "custom_" + std::to_string(i)}, {"label", "Custom " + std::to_string(i)},
                               {"display_value", "Shown " + std::to_string(i)}});
    }
    before["field_values"] = fieldsBefore;
    after["field_values"] = fieldsAfter;
    before["search_index"] = std::string(20000, 'x');
    const std::optional<nlohmann::ordered_json> oldValues = before;
    const std::optional<nlohmann::ordered_json> newValues = after;
    for (auto _ : state) {
        auto changes = buildAuditChangeSet(oldValues, newValues);
        for (const AuditChange& change : changes) {
            benchmark::DoNotOptimize(formatAuditValue(change.oldValue));
            benchmark::DoNotOptimize(formatAuditValue(change.newValue));
        }
        benchmark::DoNotOptimize(changes);
    }
}
BENCHMARK(BM_AuditChangeSet500Keys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace shelvora
