#pragma once

#include <set>
#include <string>
#include <vector>

#include "features/collection_manager/domain/collections_query.h"

// "Select all matching items": the ids of every record of one query, collected 5,000 per request.
// The run keeps the query it started with and stops as soon as the page's query differs, so the
// ids of two queries never mix.
namespace shelvora {

class CollectionSelectAllRun {
public:
    static constexpr int kPageSize = 5000;

    enum class Step { next, done, stopped };

    CollectionSelectAllRun(CollectionsQuery query, long long knownTotal);

    const CollectionsQuery& query() const { return _query; }
    int offset() const { return _offset; }
    // The ids collected so far, in the order of the answers, each once.
    const std::vector<std::string>& ids() const { return _ids; }

    // One answer (total 0 or less: the known total). `current` is the page's query when the answer
    // arrives; any difference stops the run without result.
    Step accept(const CollectionsQuery& current, const std::vector<std::string>& ids, long long total);

private:
    CollectionsQuery _query;
    long long _knownTotal;
    int _offset = 0;
    std::vector<std::string> _ids;
    std::set<std::string> _seen;
};

}  // namespace shelvora
