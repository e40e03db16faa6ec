#include "features/cloud_backup/data/cloud_backup_failure.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/errors/errors.h"
#include "features/cloud_backup/crypto/cloud_backup_crypto_exception.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"
#include "features/cloud_backup/domain/cloud_backup_settings.h"

namespace shelvora {

std::string cloudBackupFailureCode(const std::exception_ptr& failure) {
    if (!failure) return "failed";
    try {
        std::rethrow_exception(failure);
    } catch (const CloudBackupFailure& error) {
        return error.code();
    } catch (const CloudBackupProviderException& error) {
        return error.code();
    } catch (const CloudBackupCryptoException& error) {
        return error.code();
    } catch (const CloudBackupKeyFormatError& error) {
        // A mistyped key, told apart from a damaged backup.
        return error.what();
    } catch (const PortableBackupException& error) {
        return error.code();
    } catch (const CloudBackupSettingsFormatError&) {
        return "invalid_backup_or_key";
    } catch (const FormatError&) {
        return "invalid_backup_or_key";
    } catch (const nlohmann::json::exception&) {
        return "invalid_backup_or_key";
    } catch (const std::filesystem::filesystem_error&) {
        return "file_access_failed";
    } catch (...) {
        return "failed";
    }
}

}  // namespace shelvora
