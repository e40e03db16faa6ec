#include "features/member_types/domain/pending_registration_approval.h"

#include <algorithm>
#include <cctype>

#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

// The value's trimmed text; empty when missing or null.
std::string registrationValue(const Json& record, std::string_view key) {
    if (!record.is_object()) return "";
    const auto found = record.find(std::string(key));
    if (found == record.end() || found->is_null()) return "";
    return trim(found->is_string() ? found->get<std::string>() : found->dump());
}

bool registrationFlagBool(const Json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

bool plausibleEmail(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && at + 1 < email.size() && email.find('@', at + 1) == std::string::npos &&
           std::none_of(email.begin(), email.end(), [](unsigned char c) { return std::isspace(c); });
}

template <typename Item>
std::optional<std::string> firstActiveId(const std::vector<Item>& items) {
    for (const auto& item : items) {
        if (item.isActive() && !item.id.empty()) return item.id;
    }
    return std::nullopt;
}

}  // namespace

namespace PendingRegistrationRules {

std::string displayText(const Json& record, std::string_view key) {
    const std::string text = registrationValue(record, key);
    return text.empty() ? "-" : text;
}

std::string displayPhone(const Json& record) {
    std::string out;
    for (const char* key : {"dialing_code", "phone"}) {
        const std::string part = displayText(record, key);
        if (part == "-") continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out.empty() ? "-" : out;
}

bool publicRegistrationAllowed(const Json& settings) {
    if (!settings.is_object()) return false;
    const auto found = settings.find("allow_public_registration");
    if (found == settings.end()) return false;
    if (found->is_boolean()) return found->get<bool>();
    if (found->is_number()) return found->get<double>() == 1.0;
    if (found->is_string()) {
        const std::string text = toLowerAscii(trim(found->get<std::string>()));
        return text == "true" || text == "1";
    }
    return false;
}

Json withPublicRegistration(const Json& settings, bool allow) {
    Json out = settings.is_object() ? settings : Json::object();
    out["allow_public_registration"] = allow;
    return out;
}

std::optional<std::string> rejectionReason(std::string_view typed) {
    std::string reason = trim(typed);
    if (reason.empty()) return std::nullopt;
    return reason;
}

ApprovalForm ApprovalForm::from(const Json& record, const PendingRegistrationListResult& choices) {
    ApprovalForm form;
    form.name = registrationValue(record, "name");
    form.email = registrationValue(record, "email");
    form.phone = registrationValue(record, "phone");
    form.gender = registrationValue(record, "gender");
    form.dob = registrationValue(record, "dob");
    form.address = registrationValue(record, "address");
    form.memberTypeId = firstActiveId(choices.memberTypes);
    form.membershipPlanId = firstActiveId(choices.membershipPlans);
    const std::string requested = registrationValue(record, "requested_library_id");
    if (!requested.empty()) {
        form.libraryId = requested;
    } else if (!choices.libraries.empty()) {
        form.libraryId = choices.libraries.front().id;
    }
    return form;
}

bool ApprovalForm::canApprove() const {
    const std::string trimmedName = trim(name);
    const std::string trimmedEmail = trim(email);
    return !trimmedName.empty() && trimmedName != "-" && plausibleEmail(trimmedEmail) && memberTypeId &&
           !memberTypeId->empty() && membershipPlanId && !membershipPlanId->empty();
}

Json ApprovalForm::payload() const {
    Json out = Json::object();
    out["library_card_number"] = trim(memberId);
    out["name"] = trim(name);
    out["email"] = trim(email);
    out["phone"] = trim(phone);
    out["gender"] = trim(gender);
    out["dob"] = trim(dob);
    out["address"] = trim(address);
    out["member_type_id"] = memberTypeId ? Json(*memberTypeId) : Json(nullptr);
    out["membership_plan_id"] = membershipPlanId ? Json(*membershipPlanId) : Json(nullptr);
    out["library_ids"] = libraryId && !libraryId->empty() ? Json::array({*libraryId}) : Json::array();
    out["internal_notes"] = trim(notes);
    return out;
}

}  // namespace PendingRegistrationRules

namespace ServiceRequestRules {

std::string typeLabel(std::string_view type) {
    if (type == "enquiry") return "Ask a librarian";
    if (type == "title_request") return "Request a title";
    if (type == "interlibrary_loan") return "Interlibrary loan";
    if (type == "clearance") return "Clearance or no-dues request";
    std::string out(type);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

std::string statusLabel(std::string_view status) {
    if (status == "submitted") return "Submitted";
    if (status == "in_review") return "In review";
    if (status == "resolved") return "Resolved";
    if (status == "declined") return "Declined";
    return std::string(status);
}

bool canDelete(const Json& request) {
    return request.is_object() && registrationFlagBool(request.value("actions", Json::object()), "canDelete");
}

ReviewState ReviewState::from(const Json& request) {
    ReviewState state;
    const std::string stored = registrationValue(request, "status");
    state.initialStatus = stored.empty() || stored == "submitted" ? "in_review" : stored;
    state.status = state.initialStatus;
    if (request.is_object() && request.contains("reply") && request["reply"].is_string()) {
        state.storedReply = request["reply"].get<std::string>();
    }
    state.reply = state.storedReply;
    const bool canReview = request.is_object() && registrationFlagBool(request.value("actions", Json::object()), "canReview");
    state.editable = canReview && (stored == "submitted" || stored == "in_review");
    return state;
}

bool ReviewState::changed() const {
    return status != initialStatus || trim(reply) != trim(storedReply);
}

bool ReviewState::canSave() const { return editable && changed() && !trim(reply).empty(); }

std::string deleteChallenge(const Json& request) {
    if (!request.is_object()) return "";
    for (const char* key : {"subject", "memberName", "id"}) {
        const auto found = request.find(key);
        if (found == request.end() || found->is_null()) continue;
        return trim(found->is_string() ? found->get<std::string>() : found->dump());
    }
    return "";
}

bool deletionAllowed(std::string_view challenge, std::string_view reason, std::string_view confirmation) {
    const std::string wanted = trim(challenge);
    return !wanted.empty() && trim(reason).size() >= 3 && trim(confirmation) == wanted;
}

}  // namespace ServiceRequestRules
}  // namespace shelvora
