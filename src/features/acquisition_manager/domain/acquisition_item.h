#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One acquisition record as the store or the cloud answers it, kept whole and read-only, with the
// fields every screen asks for.
class AcquisitionItem {
public:
    using Json = nlohmann::ordered_json;

    AcquisitionItem() = default;
    // Throws std::invalid_argument when the map is not an object.
    explicit AcquisitionItem(Json values);

    const Json& values() const { return _values; }
    std::string id() const;
    // The first present of "title", "name", "number", "party_name", "reference", "description".
    std::string title() const;
    long long version() const;
    std::string status() const;
    // The "lines" entries that are maps.
    std::vector<Json> lines() const;

    friend bool operator==(const AcquisitionItem&, const AcquisitionItem&) = default;

private:
    Json _values = Json::object();
};

// One page of a list: its records and the number of matching records over all pages.
struct AcquisitionPage {
    std::vector<AcquisitionItem> items;
    long long total = 0;

    static AcquisitionPage fromMap(const nlohmann::ordered_json& map);
};

}  // namespace shelvora
