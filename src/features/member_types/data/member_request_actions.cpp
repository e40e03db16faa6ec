#include "features/member_types/data/member_request_actions.h"

#include "core/services/interfaces/member_service_request_service.h"
#include "core/services/interfaces/pending_registration_service.h"

#include "core/utils/text.h"

namespace shelvora {

namespace {

std::string registrationIdOf(const nlohmann::ordered_json& record) {
    const std::string id = PendingRegistrationRules::displayText(record, "id");
    return id == "-" ? "" : id;
}

}  // namespace

MemberRequestActions::MemberRequestActions(Context context, PendingRegistrationService* registrations,
                                           MemberServiceRequestService* requests)
    : _context(std::move(context)), _registrations(registrations), _requests(requests) {}

bool MemberRequestActions::available() const { return _context.cloudMode; }

std::optional<PendingRegistrationListResult> MemberRequestActions::loadRegistrations(std::string_view search) {
    if (!_context.cloudMode || !_registrations) return std::nullopt;
    const std::string tenant = _context.tenantId.empty() ? "local-organization" : _context.tenantId;
    return _registrations->getPendingRegistrations(trim(search), tenant);
}

std::optional<nlohmann::ordered_json> MemberRequestActions::saveRegistrationSwitch(const nlohmann::ordered_json& settings,
                                                                                   bool allow) {
    if (!_context.cloudMode || !_registrations) return std::nullopt;
    const std::string tenant = _context.tenantId.empty() ? "local-organization" : _context.tenantId;
    return _registrations->saveSettings(PendingRegistrationRules::withPublicRegistration(settings, allow), tenant);
}

bool MemberRequestActions::approve(const nlohmann::ordered_json& record,
                                   const PendingRegistrationRules::ApprovalForm& form) {
    if (!_context.cloudMode || !_registrations || !form.canApprove()) return false;
    const std::string id = registrationIdOf(record);
    if (id.empty()) return false;
    _registrations->approve(id, form.payload());
    return true;
}

bool MemberRequestActions::reject(const nlohmann::ordered_json& record, std::string_view typedReason) {
    if (!_context.cloudMode || !_registrations) return false;
    const auto reason = PendingRegistrationRules::rejectionReason(typedReason);
    const std::string id = registrationIdOf(record);
    if (!reason || id.empty()) return false;
    _registrations->reject(id, *reason);
    return true;
}

std::optional<MemberServiceRequestPage> MemberRequestActions::listRequests(int page, const std::string& status,
                                                                          const std::string& type) {
    if (!_context.cloudMode || !_requests) return std::nullopt;
    return _requests->list(_context.libraryId, page, status, _context.tenantId, type);
}

bool MemberRequestActions::review(const nlohmann::ordered_json& request, const ServiceRequestRules::ReviewState& review) {
    if (!_context.cloudMode || !_requests || !review.canSave()) return false;
    _requests->review(request, _context.libraryId, review.reply, review.status, _context.tenantId);
    return true;
}

bool MemberRequestActions::remove(const nlohmann::ordered_json& request, std::string_view reason,
                                  std::string_view confirmation) {
    if (!_context.cloudMode || !_requests) return false;
    const std::string challenge = ServiceRequestRules::deleteChallenge(request);
    if (!ServiceRequestRules::deletionAllowed(challenge, reason, confirmation)) return false;
    _requests->remove(request, _context.libraryId, std::string(reason), _context.tenantId);
    return true;
}

}  // namespace shelvora
