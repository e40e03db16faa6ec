#include "features/cloud_backup/data/portable_archive_path.h"

#include <array>

#include "core/database/sqlite/backup_snapshot.h"
#include "core/services/backup_service/backup_archive.h"
#include "core/utils/text.h"

namespace shelvora::portable_archive_path {
namespace {

constexpr std::array<std::string_view, 12> kPortableManagedFolders = {
    "branding", "profiles", "cover",   "covers",  "media",   "collections",
    "locations", "import-staging", "attachments", "documents", "reports", "scheduled-reports"};

[[noreturn]] void refusePath(const char* code) { throw PortableBackupException(code); }

}  // namespace

bool isManagedFolder(std::string_view segment) {
    const std::string lower = toLowerAscii(std::string(segment));
    for (const std::string_view folder : kPortableManagedFolders) {
        if (lower == folder) return true;
    }
    return false;
}

std::string safeArchivePath(std::string_view name) {
    if (!backup_archive::isPortableMemberName(name)) refusePath("portable_archive_path_invalid");
    if (name == kManifestMember || name == kDatabaseMember) return std::string(name);
    if (name.starts_with(kAssetPrefix)) {
        const std::string_view rest = name.substr(7);
        if (isManagedFolder(rest.substr(0, rest.find('/')))) return std::string(name);
    }
    refusePath("portable_archive_entry_forbidden");
}

std::string restorableAssetPath(std::string_view name) {
    if (!backup_archive::isPortableMemberName(name)) refusePath("portable_archive_path_invalid");
    if (!name.starts_with(kAssetPrefix) || name.size() == std::string_view(kAssetPrefix).size() ||
        backup_archive::assetPathKind(name.substr(7)) != backup_archive::AssetPathKind::Carried) {
        refusePath("portable_archive_entry_forbidden");
    }
    return std::string(name);
}

}  // namespace shelvora::portable_archive_path
