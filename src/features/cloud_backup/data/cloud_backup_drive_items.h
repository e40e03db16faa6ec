#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "features/cloud_backup/data/cloud_backup_objects.h"
#include "features/cloud_backup/domain/cloud_backup_provider_kind.h"

namespace shelvora {

inline constexpr char kGoogleObjectFields[] = "id,name,size,modifiedTime,spaces,appProperties,version";
inline constexpr char kOneDriveObjectFields[] = "id,name,size,lastModifiedDateTime,parentReference,file,eTag";

// Whether a drive item is one of our backups: a valid object name and, on Google Drive, in the
// application data folder with our application property; on OneDrive, a file directly in the
// application folder.
bool driveItemIsOwned(const nlohmann::ordered_json& item, CloudBackupProviderKind kind, const std::string& folderId);

// The item as an object; "provider_response_invalid" without an id, a size of 0 or more, or a time.
CloudBackupObject driveItemObject(const nlohmann::ordered_json& item, CloudBackupProviderKind kind);

}  // namespace shelvora
