#include "features/collection_manager/domain/collection_import_shared_plans.h"

#include <utility>

namespace shelvora {

CollectionImportSharedPlan CollectionImportSharedPlans::share(nlohmann::ordered_json plan) {
    std::lock_guard lock(_mutex);
    // Neighbouring rows are most often of one kind: try the last match first.
    if (_lastMatched < _kinds.size() && *_kinds[_lastMatched] == plan) return _kinds[_lastMatched];
    for (std::size_t i = 0; i < _kinds.size(); ++i) {
        if (i == _lastMatched || *_kinds[i] != plan) continue;
        _lastMatched = i;
        return _kinds[i];
    }
    auto shared = std::make_shared<const nlohmann::ordered_json>(std::move(plan));
    if (_kinds.size() < kKindsKept) {
        _lastMatched = _kinds.size();
        _kinds.push_back(shared);
    }
    return shared;
}

std::size_t CollectionImportSharedPlans::kinds() const {
    std::lock_guard lock(_mutex);
    return _kinds.size();
}

}  // namespace shelvora
