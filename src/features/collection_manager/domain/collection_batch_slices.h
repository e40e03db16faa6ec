#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The copy batch actions of the collections page (update, transfer) accept at most 1,000 records
// a request, so a selection goes out in slices and the answers are added up.
namespace shelvora {

constexpr std::size_t kCollectionBatchSliceSize = 1000;

// The ids in order, `size` at a time (the last slice may be shorter); none for no ids.
std::vector<std::vector<std::string>> sliceCollectionIds(const std::vector<std::string>& ids,
                                                         std::size_t size = kCollectionBatchSliceSize);

// What the store reports over all slices: copies changed and copies skipped.
struct CollectionBatchTotals {
    long long affected = 0;
    long long skipped = 0;

    // Adds one answer: "affected" as a whole number; "skipped" when it is a number, else the
    // length of "skippedCopyIds" (or "skipped_copy_ids"). Anything else counts 0.
    void add(const nlohmann::ordered_json& answer);
};

}  // namespace shelvora
