#include "features/member_types/presentation/member_catalogue_pages.h"

#include "features/member_types/presentation/member_requests_pages.h"
#include "features/member_types/presentation/member_types_page.h"
#include "features/member_types/presentation/membership_plans_page.h"

namespace shelvora {

QWidget* openMemberCataloguePage(const std::string& page, AppConfig& config, std::function<void()> onClose,
                                 QWidget* parent, std::function<void(const std::string& memberId)> openMember) {
    if (page == "MemberTypesPage") return new MemberTypesPage(config, std::move(onClose), {}, parent);
    if (page == "MembershipPlansPage") return new MembershipPlansPage(config, std::move(onClose), {}, parent);
    if (page == "PendingRegistrationsPage") return new PendingRegistrationsPage(config, std::move(onClose), parent);
    if (page == "MemberServiceRequestsPage") {
        auto* requests = new MemberServiceRequestsPage(config, std::move(onClose), parent);
        requests->setOpenMember(std::move(openMember));
        return requests;
    }
    return nullptr;
}

}  // namespace shelvora
