#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One page of member service requests as the server lists them.
struct MemberServiceRequestPage {
    std::vector<nlohmann::ordered_json> items;
    long long total = 0;
    long long page = 1;
    long long lastPage = 1;

    // "items" must be a list or absent, and each of "pagination"'s "total", "page" and
    // "lastPage" a number or absent; anything else throws std::invalid_argument.
    static MemberServiceRequestPage fromJson(const nlohmann::ordered_json& answer);
};

}  // namespace shelvora
