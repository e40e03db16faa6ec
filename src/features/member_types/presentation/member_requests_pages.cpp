#include "features/member_types/presentation/member_requests_pages.h"

#include "core/config/app_config.h"
#include "core/services/backend/backend_manager.h"
#include "features/member_types/data/member_request_actions.h"

namespace shelvora {

std::shared_ptr<MemberRequestActions> memberRequestActionsFor(AppConfig& config, const MemberRequestServices& services) {
    auto* manager = dynamic_cast<ServiceBackendManager*>(&config.backendManager());
    auto registrations = services.registrations ? services.registrations()
                                                : (manager ? manager->pendingRegistrations() : nullptr);
    auto requests = services.requests ? services.requests() : (manager ? manager->memberServiceRequests() : nullptr);
    MemberRequestActions::Context context;
    context.cloudMode = config.mode() == AppMode::Cloud;
    context.tenantId = config.tenantId().value_or("");
    context.libraryId = config.activeLibraryId().value_or("");
    // The services live as long as the actions that call them.
    struct Holder {
        std::shared_ptr<PendingRegistrationService> registrations;
        std::shared_ptr<MemberServiceRequestService> requests;
        MemberRequestActions actions;
    };
    auto holder = std::make_shared<Holder>(Holder{registrations, requests,
                                                  MemberRequestActions(context, registrations.get(), requests.get())});
    return std::shared_ptr<MemberRequestActions>(holder, &holder->actions);
}

}  // namespace shelvora

#include "moc_member_requests_pages.cpp"
