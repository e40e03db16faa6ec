#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <nlohmann/json.hpp>

// Most rows of an import file plan the same way (one copy mode, one copy count, one column list),
// so the checked rows hold one immutable plan per kind of row instead of a copy each.
namespace shelvora {

using CollectionImportSharedPlan = std::shared_ptr<const nlohmann::ordered_json>;

class CollectionImportSharedPlans {
public:
    // At most this many kinds are kept to be matched; a file with more still gets every plan, the
    // rest unshared once the list is full.
    static constexpr std::size_t kKindsKept = 64;

    // The plan held for `plan`'s value: one already given out when equal, else `plan` itself.
    // Safe to call from several threads.
    CollectionImportSharedPlan share(nlohmann::ordered_json plan);

    std::size_t kinds() const;

private:
    mutable std::mutex _mutex;
    std::vector<CollectionImportSharedPlan> _kinds;
    std::size_t _lastMatched = 0;
};

}  // namespace shelvora
