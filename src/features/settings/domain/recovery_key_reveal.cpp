#include "features/settings/domain/recovery_key_reveal.h"

#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "features/cloud_backup/crypto/installation_recovery_key.h"

namespace shelvora {

RecoveryKeyView RecoveryKeyReveal::reveal(const std::string& userId, const std::string& password) const {
    const std::optional<std::string> stored = userId.empty() ? std::nullopt : _sources.passwordHash(userId);
    if (!SecurityService::verifyPassword(password, stored ? std::optional<std::string_view>(*stored) : std::nullopt)) {
        SupportLogger::log("BackupSettings: recovery key refused (password)");
        throw StateError("recovery_key_wrong_password");
    }
    SupportLogger::log("BackupSettings: recovery key shown");
    if (_sources.keyFromSetting && _sources.keyFromSetting()) return {RecoveryKeyView::Source::DeploymentSetting, {}};
    const std::optional<std::string> secret = _sources.storedSecret ? _sources.storedSecret() : std::nullopt;
    if (!secret) throw StateError("recovery_key_unavailable");
    const auto text = InstallationRecoveryKey::textForSecret(*secret);
    // A secret of another form (from an early build) is shown as it is: it still opens the backups.
    return {RecoveryKeyView::Source::Installation, text.value_or(*secret)};
}

}  // namespace shelvora
