#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/pending_registration.h"

namespace shelvora {

// The pending registrations page's reading of records and settings, and the approval form.
namespace PendingRegistrationRules {

// The value's text trimmed; "-" when missing or empty (for display only, never sent).
std::string displayText(const nlohmann::ordered_json& record, std::string_view key);
// Dialling code and number joined by a blank; "-" when neither is there.
std::string displayPhone(const nlohmann::ordered_json& record);
// On for true, 1 and the text "true" or "1" (any letter case, blanks around).
bool publicRegistrationAllowed(const nlohmann::ordered_json& settings);
// The settings with only the switch changed.
nlohmann::ordered_json withPublicRegistration(const nlohmann::ordered_json& settings, bool allow);

// A rejection reason: the trimmed text, or nothing when it is blank.
std::optional<std::string> rejectionReason(std::string_view typed);

// The approval form: starts from the record's values (missing ones empty, never "-"), the first
// active member type and plan, and the requested library or else the first one.
struct ApprovalForm {
    std::string memberId, name, email, phone, gender, dob, address, notes;
    std::optional<std::string> memberTypeId;
    std::optional<std::string> membershipPlanId;
    std::optional<std::string> libraryId;

    static ApprovalForm from(const nlohmann::ordered_json& record, const PendingRegistrationListResult& choices);
    // A real name and e-mail (not blank, not "-"; the e-mail with text both sides of one "@"),
    // a member type and a plan.
    bool canApprove() const;
    // The map sent to the service, every text trimmed, keys in the service's order.
    nlohmann::ordered_json payload() const;
};

}  // namespace PendingRegistrationRules

// The member service requests page's labels and the rules of its two dialogs.
namespace ServiceRequestRules {

std::string typeLabel(std::string_view type);
std::string statusLabel(std::string_view status);
bool canDelete(const nlohmann::ordered_json& request);

struct ReviewState {
    std::string initialStatus;
    std::string status;
    std::string reply;
    std::string storedReply;
    bool editable = false;

    static ReviewState from(const nlohmann::ordered_json& request);
    bool changed() const;
    // Something changed and the reply is not blank.
    bool canSave() const;
};

// The text the deletion's confirmation must match: the subject, else the member's name, else
// the id, trimmed.
std::string deleteChallenge(const nlohmann::ordered_json& request);
// A reason of at least 3 characters after trimming and the confirmation equal to the challenge
// after trimming, letter case included.
bool deletionAllowed(std::string_view challenge, std::string_view reason, std::string_view confirmation);

}  // namespace ServiceRequestRules
}  // namespace shelvora
