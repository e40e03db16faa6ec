#pragma once

#include <functional>
#include <string>

class QWidget;

namespace shelvora {

class AppConfig;

// The member catalogue workspace pages the dashboard opens by page name ("MemberTypesPage",
// "MembershipPlansPage", "PendingRegistrationsPage", "MemberServiceRequestsPage"); none for any
// other name. `openMember` opens the members page on one member (the service requests' "View
// member details").
QWidget* openMemberCataloguePage(const std::string& page, AppConfig& config, std::function<void()> onClose,
                                 QWidget* parent, std::function<void(const std::string& memberId)> openMember = {});

}  // namespace shelvora
