#pragma once

#include <functional>
#include <string>

class QWidget;

namespace shelvora {

class AppConfig;

// The member catalogue workspace pages the dashboard opens by page name ("MemberTypesPage",
// "MembershipPlansPage", "PendingRegistrationsPage", "MemberServiceRequestsPage"); none for any
// other name.
QWidget* openMemberCataloguePage(const std::string& page, AppConfig& config, std::function<void()> onClose,
                                 QWidget* parent);

}  // namespace shelvora
