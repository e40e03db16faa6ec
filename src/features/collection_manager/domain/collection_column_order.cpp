#include "features/collection_manager/domain/collection_column_order.h"

#include <algorithm>
#include <set>

#include "core/utils/text.h"

namespace shelvora {

namespace {

constexpr const char* kCollectionActionsKey = "actions";
constexpr const char* kCollectionTitleKey = "title";

bool columnOrderHas(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

const std::vector<std::string>& defaultCollectionColumnOrder() {
    static const std::vector<std::string> kOrder{"title", "identifiers", "type", "copies", "actions"};
    return kOrder;
}

std::vector<std::string> normalizePersistedCollectionColumnOrder(const std::vector<std::string>& saved) {
    std::vector<std::string> keys;
    for (const auto& raw : saved) {
        std::string key = trim(raw);
        if (key.empty() || key == "status" || columnOrderHas(keys, key)) continue;
        keys.push_back(std::move(key));
    }
    return keys.empty() ? defaultCollectionColumnOrder() : keys;
}

bool collectionColumnOrderNeedsMigration(const std::vector<std::string>& saved) {
    return columnOrderHas(saved, "status");
}

std::vector<std::string> normalizeCollectionColumnOrder(const std::vector<std::string>& saved,
                                                        const std::vector<std::string>& available) {
    const std::set<std::string> known(available.begin(), available.end());
    std::vector<std::string> taken;
    for (const auto& key : saved) {
        if (isBlank(key) || !known.count(key) || columnOrderHas(taken, key)) continue;
        taken.push_back(key);
    }
    std::vector<std::string> result;
    for (const auto& key : taken) {
        if (key != kCollectionActionsKey) result.push_back(key);
    }
    for (const auto& key : available) {
        if (key != kCollectionActionsKey && !columnOrderHas(taken, key) && !columnOrderHas(result, key)) result.push_back(key);
    }
    if (known.count(kCollectionActionsKey)) result.push_back(kCollectionActionsKey);
    return result;
}

std::vector<std::string> orderedCollectionColumnKeys(const std::vector<std::string>& available,
                                                     const std::vector<std::string>& saved) {
    std::vector<std::string> keys = normalizeCollectionColumnOrder(saved, available);
    const auto title = std::find(keys.begin(), keys.end(), kCollectionTitleKey);
    if (title != keys.end()) std::rotate(keys.begin(), title, title + 1);
    return keys;
}

bool collectionColumnAcceptsDrop(const std::vector<std::string>& ordered, const std::string& dragged,
                                 const std::string& target) {
    return target != kCollectionTitleKey && dragged != kCollectionTitleKey && dragged != target &&
           columnOrderHas(ordered, dragged);
}

std::vector<std::string> moveCollectionColumn(const std::vector<std::string>& ordered, const std::string& dragged,
                                              const std::string& target) {
    const auto from = std::find(ordered.begin(), ordered.end(), dragged);
    const auto to = std::find(ordered.begin(), ordered.end(), target);
    if (from == ordered.end() || to == ordered.end()) return ordered;
    const bool toTheRight = from < to;
    std::vector<std::string> keys = ordered;
    keys.erase(keys.begin() + (from - ordered.begin()));
    auto place = std::find(keys.begin(), keys.end(), target);
    if (toTheRight) ++place;
    keys.insert(place, dragged);
    return keys;
}

}  // namespace shelvora
