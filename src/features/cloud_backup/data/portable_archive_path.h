#pragma once

#include <string>
#include <string_view>

// Member names of the portable backup archive and the managed file folders they may name.
namespace shelvora::portable_archive_path {

inline constexpr const char* kManifestMember = "manifest.json";
inline constexpr const char* kDatabaseMember = "database/portable.sqlite";
inline constexpr const char* kAssetPrefix = "assets/";

// Whether the first segment of a path below the local data folder, any letter case, is one of the
// managed file folders ("covers", "media", ...).
bool isManagedFolder(std::string_view segment);

// Answers the name when it is an allowed member name: "manifest.json", "database/portable.sqlite",
// or "assets/<managed folder>/...". Throws PortableBackupException "portable_archive_path_invalid"
// for a malformed name (empty, "\", leading "/", ":", NUL, an empty, ".", ".." segment, a segment
// ending in "." or a space, a device name) and "portable_archive_entry_forbidden" for any other.
std::string safeArchivePath(std::string_view name);

// An asset member that a restore puts back, from either kind of archive: "assets/" followed by
// a path a full backup carries (backup_archive::assetPathKind). The same refusals as above; this
// installation's own state (".cloud-backup/...") is "portable_archive_entry_forbidden".
std::string restorableAssetPath(std::string_view name);

}  // namespace shelvora::portable_archive_path
