#include "core/database/sqlite/modules/reporting/report_partial_sums.h"

#include "core/database/sqlite/sqlite_value_order.h"
#include "core/errors/errors.h"

namespace shelvora::ReportRunner {

bool PartialSums::KeyOrder::operator()(const sqlite::Value& a, const sqlite::Value& b) const {
    return sqlite::compareForOrder(a, b, sqlite::Collation::Binary) < 0;
}

sqlite::Value PartialSums::plus(const sqlite::Value& a, const sqlite::Value& b) {
    if (a.isNull()) return b;
    if (b.isNull()) return a;
    const auto number = [](const sqlite::Value& value) {
        if (const auto* i = std::get_if<std::int64_t>(&value.storage())) return static_cast<double>(*i);
        if (const auto* r = std::get_if<double>(&value.storage())) return *r;
        return 0.0;
    };
    const auto* ai = std::get_if<std::int64_t>(&a.storage());
    const auto* bi = std::get_if<std::int64_t>(&b.storage());
    if (ai && bi) {
        long long sum = 0;
        if (__builtin_add_overflow(*ai, *bi, &sum)) throw StateError("integer overflow");
        return sqlite::Value(sum);
    }
    return sqlite::Value(number(a) + number(b));
}

void PartialSums::add(const sqlite::Value& key, const std::vector<sqlite::Value>& sums) {
    auto [at, added] = _groups.try_emplace(key, std::vector<sqlite::Value>(_sums));
    for (std::size_t i = 0; i < _sums && i < sums.size(); ++i) at->second[i] = plus(at->second[i], sums[i]);
}

std::vector<PartialSums::Group> PartialSums::groups() const {
    std::vector<Group> groups;
    groups.reserve(_groups.size());
    for (const auto& [key, sums] : _groups) groups.push_back({key, sums});
    return groups;
}

sqlite::Value PartialSums::total(std::size_t column) const {
    sqlite::Value sum;
    for (const auto& [key, sums] : _groups) sum = plus(sum, sums.at(column));
    return sum;
}

}  // namespace shelvora::ReportRunner
