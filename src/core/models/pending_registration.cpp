#include "core/models/pending_registration.h"

#include <stdexcept>
#include <string>

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

// The map entries of answer[key]: absent gives none, a non-list is an undecodable answer.
template <typename Read>
void readMaps(const Json& answer, const char* key, Read&& read) {
    if (!answer.is_object()) return;
    const auto it = answer.find(key);
    if (it == answer.end() || it->is_null()) return;
    if (!it->is_array()) throw std::invalid_argument(std::string("\"") + key + "\" is not a list");
    for (const auto& entry : *it) {
        if (entry.is_object()) read(entry);
    }
}

}  // namespace

Json normalizePendingRegistrationSettings(const Json& value) {
    Json out = value.is_object() ? value : Json::object();
    for (const char* key : {"custom_settings", "section_visibility"}) {
        const auto it = out.find(key);
        out[key] = (it != out.end() && it->is_object()) ? Json(*it) : Json::object();
    }
    return out;
}

PendingRegistrationListResult PendingRegistrationListResult::fromJson(const Json& answer) {
    PendingRegistrationListResult result;
    readMaps(answer, "pending_registrations", [&](const Json& m) { result.registrations.push_back(m); });
    readMaps(answer, "member_types", [&](const Json& m) { result.memberTypes.push_back(MemberType::fromJson(m)); });
    readMaps(answer, "membership_plans",
             [&](const Json& m) { result.membershipPlans.push_back(MembershipPlan::fromJson(m)); });
    readMaps(answer, "libraries", [&](const Json& m) { result.libraries.push_back(Library::fromJson(m)); });
    const auto settings = answer.is_object() ? answer.find("settings") : answer.end();
    result.settings = normalizePendingRegistrationSettings(settings != answer.end() ? *settings : Json());
    return result;
}

}  // namespace shelvora
