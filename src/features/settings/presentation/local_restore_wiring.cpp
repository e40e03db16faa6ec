#include "features/settings/presentation/local_restore_wiring.h"

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/services/backup_service/app_config_backup_host.h"
#include "core/config/env.h"
#include "core/database/sqlite/database_key_provider.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/services/installation_key_store.h"
#include "platform/application_restart.h"
#include "platform/keychain_credential_store.h"

namespace shelvora {

LocalRestoreOptions makeLocalRestoreOptions(AppConfig& config) {
    auto engine = std::make_shared<PortableBackupService>(
        SqliteDatabase::instance(),
        PortableBackupService::Options{.dataDirectory = [] { return PathHelper::getDataDirectory(); },
                                       .privateRoot = [] { return AppConfigBackupHost::privateBackupFolder(); },
                                       .crashPoint = {}});
    LocalRestoreOptions options;
    options.backend = std::make_shared<LocalRestoreFlow>(std::move(engine), config.backupService());
    options.recoveryCopies = std::make_shared<RecoveryCopies>([] { return PathHelper::getDataDirectory(); });
    AppConfig* state = &config;
    options.restartApplication = [state] {
        state->saveConfig();
        restartApplication();
    };
    return options;
}

RecoveryKeyDialog::Reveal makeRecoveryKeyReveal(AppConfig& config) {
    RecoveryKeyReveal::Sources sources;
    sources.passwordHash = [](const std::string& userId) -> std::optional<std::string> {
        return SqliteDatabase::instance().withConnection([&](sqlite::Connection& db) -> std::optional<std::string> {
            const auto row = db.queryOne("SELECT password FROM users WHERE CAST(id AS TEXT) = ? OR uuid = ? LIMIT 1",
                                         {userId, userId});
            if (!row || !row->at("password").is_string()) return std::nullopt;
            return row->at("password").get<std::string>();
        });
    };
    sources.keyFromSetting = [] { return env::setting(env::kDatabaseKey).has_value(); };
    sources.storedSecret = [] { return createInstallationKeyStore()->find(DatabaseKeyProvider::kCredentialName); };
    auto reveal = std::make_shared<RecoveryKeyReveal>(std::move(sources));
    AppConfig* state = &config;
    const std::string userId = state->sessionUserId().value_or("");
    return [reveal, userId](const std::string& password) { return reveal->reveal(userId, password); };
}

}  // namespace shelvora
