#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "core/models/member_type.h"
#include "core/models/membership_plan.h"

namespace shelvora {

// A copy of the value when it is a map (else an empty map) whose "custom_settings" and
// "section_visibility" are always maps (a value of another kind becomes an empty map).
nlohmann::ordered_json normalizePendingRegistrationSettings(const nlohmann::ordered_json& value);

// The pending registrations page: the registrations and what the approval dialog offers.
struct PendingRegistrationListResult {
    std::vector<nlohmann::ordered_json> registrations;
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();  // normalized
    std::vector<MemberType> memberTypes;
    std::vector<MembershipPlan> membershipPlans;
    std::vector<Library> libraries;

    // A list key holding anything but a list throws std::invalid_argument (an undecodable answer).
    static PendingRegistrationListResult fromJson(const nlohmann::ordered_json& answer);
};

}  // namespace shelvora
