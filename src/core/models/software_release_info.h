#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// One release between the installed build and the newest, with its notes.
struct SoftwareReleaseNote {
    std::string version;
    std::string releaseNotes;

    bool operator==(const SoftwareReleaseNote&) const = default;
};

// The release service's answer to one update check. The service decides whether an update
// exists and whether it is mandatory; the application compares no versions itself.
struct SoftwareReleaseInfo {
    std::string currentVersion;
    bool updateAvailable = false;
    std::optional<std::string> latestVersion;
    std::optional<std::int64_t> buildNumber;
    std::string status = "optional";  // "required" makes the update mandatory
    std::string releaseNotes;
    std::vector<SoftwareReleaseNote> pendingReleases;
    std::optional<std::string> downloadUrl;  // the installer; only an https address is used
    std::optional<std::string> storeUrl;
    std::optional<std::string> sha256;  // hexadecimal digest of the installer
    std::optional<std::int64_t> downloadSize;  // bytes; used when the download has no length

    bool requiredUpdate() const { return status == "required"; }

    // Text fields take any JSON value as text. Throws FormatError when the value is not an
    // object, when "build_number" or "download_size" (also of a pending release) is present and
    // not a number, or when "pending_releases" is present and not an array.
    static SoftwareReleaseInfo fromJson(const nlohmann::json& map);
    nlohmann::ordered_json toJson() const;

    bool operator==(const SoftwareReleaseInfo&) const = default;
};

}  // namespace shelvora
