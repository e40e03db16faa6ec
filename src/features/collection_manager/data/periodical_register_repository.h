#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "features/collection_manager/data/collection_repository_backend.h"

namespace shelvora {

// One page of the periodical register: normalised issue rows and the count over all pages.
struct PeriodicalRegisterPageResult {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    long long total = 0;
};

// Named arguments of PeriodicalRegisterRepository::list.
struct PeriodicalRegisterQuery {
    std::string libraryId;
    int limit = 100;
    int offset = 0;
    std::string search;
    std::string searchField = "all";
    std::string searchMatch = "contains";
    bool sortAsc = false;
    std::string sortKey = "arrivalDate";
};

// What the periodical register screen calls: the received issues from the local store or the
// cloud service, chosen by the mode when the call runs. Needs "periodical_register.view" in both
// modes. Calls are synchronous (screens run them off the UI thread); failures are thrown with the
// sentence to show and written to the support log.
class PeriodicalRegisterRepository {
public:
    explicit PeriodicalRegisterRepository(CollectionRepositoryBackend backend);

    PeriodicalRegisterPageResult list(const PeriodicalRegisterQuery& query);

private:
    PeriodicalRegisterPageResult load(const PeriodicalRegisterQuery& query, int limit, int offset);

    CollectionRepositoryBackend _backend;
};

}  // namespace shelvora
