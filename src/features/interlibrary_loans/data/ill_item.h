#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One record row of any interlibrary-loan section, exactly as the store or the service answered it.
class IllItem {
public:
    using Json = nlohmann::ordered_json;

    explicit IllItem(Json data);

    const Json& data() const { return _data; }
    std::string id() const;
    std::string status() const;
    // The first of the request number, name, item title, tracking number and action it has.
    std::string title() const;
    long long version() const;

private:
    Json _data;
};

// One page of a list with the number of matching records over all pages.
struct IllPage {
    std::vector<IllItem> items;
    long long total = 0;

    static IllPage fromMap(const nlohmann::ordered_json& map);
};

}  // namespace shelvora
