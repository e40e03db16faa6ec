#pragma once

#include <nlohmann/json.hpp>

namespace shelvora {

// One page of a list or options answer: its "items", each read as a map (missing means none),
// and its "total" cut to a whole number (missing means 0).
struct ScheduledListAnswer {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    long long total = 0;

    static ScheduledListAnswer read(const nlohmann::ordered_json& answer);
};

}  // namespace shelvora
