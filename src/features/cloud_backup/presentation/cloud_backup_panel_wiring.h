#pragma once

#include <functional>

class QWidget;

namespace shelvora {

class AppConfig;
class CloudBackupPanel;

// Builds the Database page's cloud backup panel over the application's cloud backup service,
// with dates in the user's patterns and zone. Empty when this build has no local cloud backup.
std::function<CloudBackupPanel*(QWidget* parent)> makeCloudBackupPanelFactory(AppConfig& config);

}  // namespace shelvora
