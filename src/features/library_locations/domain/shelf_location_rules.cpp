#include "features/library_locations/domain/shelf_location_rules.h"

#include <algorithm>
#include <cmath>

#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>

#include "core/utils/text.h"

namespace shelvora::shelf_locations {

std::string locationId(const Json& location) {
    const auto it = location.find("id");
    if (it == location.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string memberText(const Json& location, const char* key) {
    if (!location.is_object()) return {};
    const auto it = location.find(key);
    if (it == location.end() || it->is_null()) return {};
    return trim(it->is_string() ? it->get<std::string>() : it->dump());
}

long long referenceCount(const Json& location) {
    const std::string text = memberText(location, "referenceCount");
    if (text.empty()) return 0;
    try {
        std::size_t used = 0;
        const long long count = std::stoll(text, &used);
        return used == text.size() ? count : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

bool isDeletable(const Json& location) {
    const auto it = location.find("canDelete");
    return it != location.end() && it->is_boolean() && it->get<bool>() && referenceCount(location) == 0;
}

bool hasImage(const Json& location) { return !memberText(location, "imageUrl").empty(); }

void LocationSelection::toggle(const Json& location) {
    // Any location can be picked (an export lists used ones too); deletion takes only the empty.
    if (locationId(location).empty()) return;
    const std::string id = locationId(location);
    if (!_ids.erase(id)) _ids.insert(id);
}

bool LocationSelection::allSelected(const std::vector<Json>& page) const {
    bool any = false;
    for (const auto& location : page) {
        if (!isDeletable(location)) continue;
        any = true;
        if (!contains(location)) return false;
    }
    return any;
}

void LocationSelection::toggleAll(const std::vector<Json>& page) {
    const bool all = allSelected(page);
    _ids.clear();
    if (all) return;
    for (const auto& location : page) {
        if (isDeletable(location)) _ids.insert(locationId(location));
    }
}

std::vector<Json> LocationSelection::deletableTargets(const std::vector<Json>& page) const {
    std::vector<Json> targets;
    for (const auto& location : page) {
        // Now that used locations can be selected, a stale "canDelete" on a shelf with copies
        // must not let it through.
        if (contains(location) && isDeletable(location)) targets.push_back(location);
    }
    return targets;
}

std::string withoutWhiteSpace(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

std::string drawDeleteCode() {
    // Rejection sampling keeps the 9,000 codes equally likely.
    constexpr std::uint32_t kRange = 9000;
    constexpr std::uint32_t kLimit = (0xFFFFFFFFu / kRange) * kRange;
    while (true) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
            throw std::runtime_error("The random source is not available.");
        }
        if (value < kLimit) return std::to_string(1000 + value % kRange);
    }
}

bool matchesDeleteCode(const std::string& typed, const std::string& code) {
    return withoutWhiteSpace(typed) == withoutWhiteSpace(code);
}

void BulkLocationDeletion::run(const DeleteOne& deleteOne) {
    for (const auto& target : _targets) {
        const std::string id = locationId(target);
        if (_deleted.contains(id)) continue;
        deleteOne(target);
        _deleted.insert(id);
    }
}

bool locationFormCanSave(const std::optional<Json>& location, const LocationFormState& state) {
    if (trim(state.code).empty()) return false;
    const Json original = location.value_or(Json::object());
    return trim(state.code) != memberText(original, "code") || trim(state.name) != memberText(original, "name") ||
           trim(state.description) != memberText(original, "description") || state.pictureChosen ||
           state.removeRequested;
}

int locationGridColumns(int width) {
    if (width >= 1100) return 4;
    if (width >= 760) return 3;
    if (width >= 480) return 2;
    return 1;
}

int locationGridCardHeight(int cardWidth) {
    return static_cast<int>(std::lround(std::max(cardWidth, 0) / 0.82));
}

}  // namespace shelvora::shelf_locations
