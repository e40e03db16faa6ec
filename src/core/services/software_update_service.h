#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/http_client.h"
#include "core/models/software_release_info.h"
#include "core/services/preferences_store.h"
#include "core/utils/clock.h"

namespace shelvora {

// Starts a verified installer as a process that outlives the application.
class UpdateInstallerLauncher {
public:
    virtual ~UpdateInstallerLauncher() = default;
    // Throws when the process cannot be started.
    virtual void launchDetached(const std::filesystem::path& installer,
                                const std::vector<std::string>& arguments) = 0;
};

// Where the Windows installer cannot run: every launch is refused with
// SoftwareUpdateService::kStartRefused (a StateError).
class UnsupportedUpdateInstallerLauncher final : public UpdateInstallerLauncher {
public:
    void launchDetached(const std::filesystem::path& installer,
                        const std::vector<std::string>& arguments) override;
};

struct SoftwareUpdateOptions {
    std::string product = "shelvora-client";
    // The release service; by default the deployment setting SHELVORA_RELEASE_URL.
    std::optional<std::string> releaseServiceUrl;
    // This build's version and build number as sent to the release service.
    std::string appVersion;
    std::string appBuildNumber;
    // Where installers are downloaded; by default "shelvora-updates" in the temporary folder.
    std::optional<std::filesystem::path> updatesDirectory;
    std::chrono::milliseconds checkTimeout{12000};
    // An installer download gives up when nothing arrives for the stall time, or when the
    // whole download takes longer than the download time.
    std::chrono::milliseconds downloadStallTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds downloadTimeout{std::chrono::minutes(30)};
};

// Asks the release service whether a newer build exists and installs it: downloads the
// installer, checks it against the announced SHA-256 digest and starts it. One service per
// caller, used for one operation at a time; the persistent state is in the preferences.
class SoftwareUpdateService {
public:
    static constexpr const char* kSource = "SoftwareUpdateService";
    static constexpr const char* kCheckPath = "/v1/software-releases/check";
    static constexpr const char* kInstallationIdKey = "software_update.installation_id";
    static constexpr const char* kLastCheckedAtKey = "software_update.last_checked_at";
    static constexpr const char* kDismissedVersionKey = "software_update.dismissed_version";
    static constexpr const char* kDismissedAtKey = "software_update.dismissed_at";

    static constexpr const char* kInsecureDownload = "A secure update download is unavailable.";
    static constexpr const char* kChecksumMissing = "The update checksum is missing.";
    static constexpr const char* kVerificationFailed = "The downloaded update failed verification.";
    static constexpr const char* kStartRefused = "The update could not be started safely.";

    // The launcher defaults to this platform's; the clock to the system clock.
    explicit SoftwareUpdateService(PreferencesStore& preferences, SoftwareUpdateOptions options = {},
                                   std::shared_ptr<UpdateInstallerLauncher> launcher = nullptr,
                                   const Clock* clock = nullptr);

    // One release check. Throws HttpTransportError, HttpStatusError ("Update service returned
    // <status>.") or FormatError; a failure of the request or its answer is logged first.
    SoftwareReleaseInfo check();

    static bool shouldShowNotice(const SoftwareReleaseInfo& release) { return release.updateAvailable; }

    // Forgets a dismissed update so the notice comes back at the next check.
    void remindLater();

    // Downloads and verifies the release's installer, then starts it. Progress fractions run
    // from 0 to 1; 1 only once the whole file is on disk. Throws FormatError (no https download
    // address, no checksum, digest mismatch), HttpStatusError ("Update download returned
    // <status>."), HttpTransportError, or the launcher's failure.
    void install(const SoftwareReleaseInfo& release, const std::function<void(double)>& onProgress);

    // The silent installer's switches, in order, ending with "/LOG=" and the log path.
    static std::vector<std::string> windowsInstallerArguments(std::string_view logPath);

    // Lower-case hexadecimal SHA-256 of a file, read in pieces.
    static std::string fileSha256(const std::filesystem::path& file);

    // "Shelvora-Update-<version>.exe", with every character of the version that is not a
    // letter, digit, ".", "-", "_" or "+" replaced by "_" so it stays one name in the folder.
    static std::string installerFileName(std::string_view version);

    const std::filesystem::path& updatesDirectory() const { return _updatesDirectory; }

private:
    std::string installationId();
    std::filesystem::path downloadVerifiedUpdate(const SoftwareReleaseInfo& release, const std::string& url,
                                                 const std::string& fileName,
                                                 const std::function<void(double)>& onProgress);

    PreferencesStore& _preferences;
    SoftwareUpdateOptions _options;
    std::string _releaseServiceUrl;
    std::filesystem::path _updatesDirectory;
    std::shared_ptr<UpdateInstallerLauncher> _launcher;
    const Clock* _clock;
    HttpClient _client;
};

}  // namespace shelvora
