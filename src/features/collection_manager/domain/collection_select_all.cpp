#include "features/collection_manager/domain/collection_select_all.h"

namespace shelvora {

CollectionSelectAllRun::CollectionSelectAllRun(CollectionsQuery query, long long knownTotal)
    : _query(std::move(query)), _knownTotal(knownTotal) {}

CollectionSelectAllRun::Step CollectionSelectAllRun::accept(const CollectionsQuery& current,
                                                            const std::vector<std::string>& ids, long long total) {
    if (!(current == _query)) return Step::stopped;
    const long long answeredTotal = total > 0 ? total : _knownTotal;
    for (const auto& id : ids) {
        if (!id.empty() && _seen.insert(id).second) _ids.push_back(id);
    }
    _offset += kPageSize;
    // An empty page also ends the run: nothing more can come at a later offset.
    if (_offset >= answeredTotal || ids.empty()) return Step::done;
    _knownTotal = answeredTotal;
    return Step::next;
}

}  // namespace shelvora
