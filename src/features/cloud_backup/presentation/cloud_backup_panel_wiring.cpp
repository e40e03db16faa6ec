#include "features/cloud_backup/presentation/cloud_backup_panel_wiring.h"

#include "core/config/app_config.h"
#include "core/utils/date_formatter.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "features/cloud_backup/presentation/cloud_backup_panel.h"

namespace shelvora {

std::function<CloudBackupPanel*(QWidget* parent)> makeCloudBackupPanelFactory(AppConfig& config) {
    auto* service = dynamic_cast<LocalCloudBackupService*>(&config.cloudBackupService());
    if (!service) return {};
    AppConfig* state = &config;
    return [service, state](QWidget* parent) {
        CloudBackupPanel::Options options;
        options.dateText = [state](std::chrono::system_clock::time_point instant) {
            return QString::fromStdString(DateFormatter::formatDateTimeWithSettings(instant, state->dateTimeFormat(),
                                                                                    state->timeFormat(), state->timezone()));
        };
        return new CloudBackupPanel(*service, std::move(options), parent);
    };
}

}  // namespace shelvora
