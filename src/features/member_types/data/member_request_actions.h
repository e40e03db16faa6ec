#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/models/member_service_request.h"
#include "core/models/pending_registration.h"
#include "features/member_types/domain/pending_registration_approval.h"

namespace shelvora {

class PendingRegistrationService;
class MemberServiceRequestService;

// The calls of the pending registrations and member service requests pages. Both features exist
// only in cloud mode: in local mode (or without a service) every operation returns at once
// without a call. What reaches the service is always trimmed and checked here; service failures
// are thrown to the caller, who runs these on a worker.
class MemberRequestActions {
public:
    struct Context {
        bool cloudMode = false;
        std::string tenantId;   // "" when none
        std::string libraryId;  // "" when none
    };

    MemberRequestActions(Context context, PendingRegistrationService* registrations,
                         MemberServiceRequestService* requests);

    bool available() const;

    std::optional<PendingRegistrationListResult> loadRegistrations(std::string_view search);
    // The saved settings; nothing in local mode.
    std::optional<nlohmann::ordered_json> saveRegistrationSwitch(const nlohmann::ordered_json& settings, bool allow);
    // False without a call when local or when the form cannot be approved.
    bool approve(const nlohmann::ordered_json& record, const PendingRegistrationRules::ApprovalForm& form);
    // False without a call when local or when the reason is blank.
    bool reject(const nlohmann::ordered_json& record, std::string_view typedReason);

    std::optional<MemberServiceRequestPage> listRequests(int page, const std::string& status, const std::string& type);
    // False without a call when local or when nothing may be saved.
    bool review(const nlohmann::ordered_json& request, const ServiceRequestRules::ReviewState& review);
    // False without a call when local or when the reason or the typed confirmation does not pass.
    bool remove(const nlohmann::ordered_json& request, std::string_view reason, std::string_view confirmation);

private:
    Context _context;
    PendingRegistrationService* _registrations;
    MemberServiceRequestService* _requests;
};

}  // namespace shelvora
