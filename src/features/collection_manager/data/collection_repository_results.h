#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One page of catalogue item rows or accession register rows; total -1 when not counted.
struct CollectionItemPageResult {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    long long total = 0;
};

// One page of an item's copies.
struct CollectionItemCopyPageResult {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    long long total = 0;
};

// The outcome of deleting catalogue items, one request or a whole selection.
struct CollectionBatchDeleteResult {
    static constexpr const char* kUnavailableReason = "not_deletable_or_unavailable";

    long long deleted = 0;
    long long copiesDeleted = 0;
    long long skipped = 0;
    long long processed = 0;
    std::vector<std::string> deletedIds;
    std::vector<std::string> skippedIds;
    std::vector<std::string> failedIds;
    std::optional<std::string> message;
    std::map<std::string, long long> skipReasonCounts;

    long long unavailableSkipped() const {
        const auto it = skipReasonCounts.find(kUnavailableReason);
        return it == skipReasonCounts.end() ? 0 : it->second;
    }
};

// The outcome of a batch cover fetch.
struct CollectionCoverFetchResult {
    long long processed = 0;
    long long updated = 0;
    long long notFound = 0;
    long long missingIsbn = 0;
};

}  // namespace shelvora
