#include "core/models/software_release_info.h"

#include <cmath>
#include <limits>

#include "core/errors/errors.h"
#include "core/utils/json_text.h"

namespace shelvora {
namespace {

// A JSON number with any fraction cut off; nothing when absent or null.
std::optional<std::int64_t> readWholeNumber(const nlohmann::json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::nullopt;
    if (it->is_number_integer() && !it->is_number_unsigned()) return it->get<std::int64_t>();
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(value);
        }
    } else if (it->is_number_float()) {
        const double value = std::trunc(it->get<double>());
        // 2^63 is exactly representable; anything from there on does not fit.
        if (std::isfinite(value) && value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
            return static_cast<std::int64_t>(value);
        }
    }
    throw FormatError(std::string("The release field \"") + key + "\" must be a number.");
}

SoftwareReleaseNote readNote(const nlohmann::json& map) {
    SoftwareReleaseNote note;
    note.version = jsonText(map, "version").value_or("");
    note.releaseNotes = jsonText(map, "release_notes").value_or("");
    readWholeNumber(map, "build_number");  // checked, not kept
    return note;
}

}  // namespace

SoftwareReleaseInfo SoftwareReleaseInfo::fromJson(const nlohmann::json& map) {
    if (!map.is_object()) throw FormatError("The release answer must be a JSON object.");
    SoftwareReleaseInfo info;
    info.currentVersion = jsonText(map, "current_version").value_or("");
    const auto available = map.find("update_available");
    info.updateAvailable = available != map.end() && available->is_boolean() && available->get<bool>();
    info.latestVersion = jsonText(map, "latest_version");
    info.buildNumber = readWholeNumber(map, "build_number");
    info.status = jsonText(map, "status").value_or("optional");
    info.releaseNotes = jsonText(map, "release_notes").value_or("");
    const auto pending = map.find("pending_releases");
    if (pending != map.end() && !pending->is_null()) {
        if (!pending->is_array()) throw FormatError("The release field \"pending_releases\" must be a list.");
        for (const auto& element : *pending) {
            if (element.is_object()) info.pendingReleases.push_back(readNote(element));
        }
    }
    info.downloadUrl = jsonText(map, "download_url");
    info.storeUrl = jsonText(map, "store_url");
    info.sha256 = jsonText(map, "sha256");
    info.downloadSize = readWholeNumber(map, "download_size");
    // "checked_at" is the service's own time of the check; nothing here uses it.
    return info;
}

nlohmann::ordered_json SoftwareReleaseInfo::toJson() const {
    nlohmann::ordered_json out;
    out["current_version"] = currentVersion;
    out["update_available"] = updateAvailable;
    if (latestVersion) out["latest_version"] = *latestVersion;
    if (buildNumber) out["build_number"] = *buildNumber;
    out["status"] = status;
    out["release_notes"] = releaseNotes;
    out["pending_releases"] = nlohmann::ordered_json::array();
    for (const auto& note : pendingReleases) {
        out["pending_releases"].push_back({{"version", note.version}, {"release_notes", note.releaseNotes}});
    }
    if (downloadUrl) out["download_url"] = *downloadUrl;
    if (storeUrl) out["store_url"] = *storeUrl;
    if (sha256) out["sha256"] = *sha256;
    if (downloadSize) out["download_size"] = *downloadSize;
    return out;
}

}  // namespace shelvora
