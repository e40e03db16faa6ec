#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace shelvora {

// One encrypted backup in the drive.
struct CloudBackupObject {
    std::string id;
    std::string name;
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modifiedAt;
    std::optional<std::string> revision;  // Google's "version" or OneDrive's "eTag"
};

struct CloudBackupObjectPage {
    std::vector<CloudBackupObject> objects;
    std::optional<std::string> nextPageToken;
};

// "shelvora-backup-<1 to 100 of A-Z a-z 0-9 _ ->.scbk", case-sensitive.
bool isCloudBackupObjectName(const std::string& name);

}  // namespace shelvora
