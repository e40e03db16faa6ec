#pragma once

#include "features/dashboard/domain/dashboard_session_work.h"

namespace shelvora {

class AppConfig;

// The dashboard's handle on AppConfig's cloud backup service: activation follows the session, and
// the initialisation runs on a worker; its failure is only logged.
class AppConfigCloudBackupSession final : public CloudBackupSessionSeam {
public:
    explicit AppConfigCloudBackupSession(AppConfig& config) : _config(config) {}
    void setSessionActive(bool active) override;
    bool canAccess() const override;
    void initialize(const std::string& confirmationText) override;

private:
    AppConfig& _config;
};

}  // namespace shelvora
