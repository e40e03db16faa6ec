#include "core/services/software_update_service.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "core/config/env.h"
#include "core/config/paths.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {
namespace fs = std::filesystem;

namespace {

// Packaged builds are compiled with their build number; developer builds report 0.
#ifdef SHELVORA_BUILD_NUMBER
constexpr const char* kUpdateBuildNumber = SHELVORA_BUILD_NUMBER;
#else
constexpr const char* kUpdateBuildNumber = "0";
#endif

// The largest fraction reported while bytes are still arriving: 1 means "on disk".
constexpr double kMaxFractionWhileReceiving = 0.999999;

const Clock& updateSystemClock() {
    static const SystemClock clock;
    return clock;
}

std::string sanitizeVersion(std::string_view version) {
    std::string out(version);
    for (char& c : out) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == '_' || c == '+';
        if (!allowed) c = '_';
    }
    return out;
}

void removeUpdateFileQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

void UnsupportedUpdateInstallerLauncher::launchDetached(const fs::path&, const std::vector<std::string>&) {
    throw refusalError(RefusalCode::update_start_unsafe);
}

SoftwareUpdateService::SoftwareUpdateService(PreferencesStore& preferences, SoftwareUpdateOptions options,
                                             std::shared_ptr<UpdateInstallerLauncher> launcher,
                                             const Clock* clock)
    : _preferences(preferences),
      _options(std::move(options)),
      _launcher(launcher ? std::move(launcher) : std::make_shared<UnsupportedUpdateInstallerLauncher>()),
      _clock(clock != nullptr ? clock : &updateSystemClock()) {
    if (_options.appVersion.empty()) _options.appVersion = SHELVORA_VERSION;
    if (_options.appBuildNumber.empty()) _options.appBuildNumber = kUpdateBuildNumber;
    _releaseServiceUrl = _options.releaseServiceUrl.value_or(
        env::setting(env::kReleaseServiceUrl).value_or(env::kDefaultReleaseServiceUrl));
    while (endsWith(_releaseServiceUrl, "/")) _releaseServiceUrl.pop_back();
    _updatesDirectory = _options.updatesDirectory.value_or(fs::temp_directory_path() / "shelvora-updates");
}

std::string SoftwareUpdateService::installationId() {
    if (auto existing = _preferences.getString(kInstallationIdKey)) return *existing;
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(_clock->now().time_since_epoch()).count();
    const std::string bytes = SecurityService::randomBytes(4);
    std::uint32_t random = 0;
    for (const char b : bytes) random = (random << 8) | static_cast<unsigned char>(b);
    const std::string id = std::to_string(micros) + "-" + std::to_string(random);
    _preferences.set(kInstallationIdKey, id);
    return id;
}

SoftwareReleaseInfo SoftwareUpdateService::check() {
    const std::string id = installationId();
    const std::string url = HttpClient::withQuery(_releaseServiceUrl + kCheckPath,
                                                  {{"product", _options.product},
                                                   {"platform", "windows"},
                                                   {"distribution", "direct"},
                                                   {"channel", "stable"},
                                                   {"version", _options.appVersion},
                                                   {"build", _options.appBuildNumber},
                                                   {"installation_id", id}});
    SupportLogger::action(kSource, "checkForUpdates");
    try {
        HttpRequest request;
        request.url = url;
        request.timeout = _options.checkTimeout;
        const HttpResponse response = _client.send(request).takeResponse();
        if (!response.isSuccess()) {
            throw HttpStatusError(response.status,
                                  "Update service returned " + std::to_string(response.status) + ".");
        }
        const auto body = nlohmann::json::parse(response.body, nullptr, false);
        if (body.is_discarded()) throw FormatError("The update service answer is not valid JSON.");
        SoftwareReleaseInfo release = SoftwareReleaseInfo::fromJson(body);
        _preferences.set(kLastCheckedAtKey, formatUtcIsoTime(_clock->now()));
        SupportLogger::action(kSource, release.updateAvailable ? "updateAvailable" : "upToDate");
        return release;
    } catch (const std::exception& error) {
        SupportLogger::error(kSource, "checkForUpdates", error.what());
        throw;
    }
}

void SoftwareUpdateService::remindLater() {
    _preferences.remove(kDismissedVersionKey);
    _preferences.remove(kDismissedAtKey);
    SupportLogger::action(kSource, "remindLater");
}

std::vector<std::string> SoftwareUpdateService::windowsInstallerArguments(std::string_view logPath) {
    return {"/SILENT", "/SP-", "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS", "/NORESTART",
            "/LOG=" + std::string(logPath)};
}

std::string SoftwareUpdateService::installerFileName(std::string_view version) {
    return "Shelvora-Update-" + sanitizeVersion(version) + ".exe";
}

void SoftwareUpdateService::install(const SoftwareReleaseInfo& release,
                                    const std::function<void(double)>& onProgress) {
    const std::string url = release.downloadUrl.value_or("");
    if (HttpClient::checkUrl(url)) throw FormatError(kInsecureDownload);
    SupportLogger::action(kSource, "downloadUpdate");
    const std::string version = release.latestVersion.value_or("");
    const fs::path installer = downloadVerifiedUpdate(release, url, installerFileName(version), onProgress);
    SupportLogger::action(kSource, "launchVerifiedUpdate");
    const fs::path logPath = installer.parent_path() / ("install-" + sanitizeVersion(version) + ".log");
    _launcher->launchDetached(installer, windowsInstallerArguments(logPath.string()));
}

fs::path SoftwareUpdateService::downloadVerifiedUpdate(const SoftwareReleaseInfo& release, const std::string& url,
                                                       const std::string& fileName,
                                                       const std::function<void(double)>& onProgress) {
    const auto report = [&](double fraction) {
        if (onProgress) onProgress(fraction);
    };
    PathHelper::ensureDirectory(_updatesDirectory);
    const fs::path file = _updatesDirectory / fileName;

    bool started = false;
    std::uint64_t expected = 0;
    DownloadRequest request;
    request.url = url;
    request.destination = file;
    request.timeout = _options.downloadTimeout;
    request.stallTimeout = _options.downloadStallTimeout;
    request.onProgress = [&](const DownloadProgress& progress) {
        if (!started) {
            // The response has begun: the announced length, else the release's size, else none.
            started = true;
            if (progress.totalBytes) {
                expected = *progress.totalBytes;
            } else if (release.downloadSize && *release.downloadSize > 0) {
                expected = static_cast<std::uint64_t>(*release.downloadSize);
            }
            if (expected > 0) report(0.0);
            return;
        }
        if (expected == 0) return;
        const double fraction = static_cast<double>(progress.receivedBytes) / static_cast<double>(expected);
        report(std::clamp(fraction, 0.0, kMaxFractionWhileReceiving));
    };
    const HttpResponse response = _client.download(request).takeResponse();
    if (!response.isSuccess()) {
        throw HttpStatusError(response.status, "Update download returned " + std::to_string(response.status) + ".");
    }
    report(1.0);

    const std::string expectedDigest = toLowerAscii(trim(release.sha256.value_or("")));
    if (expectedDigest.empty()) {
        removeUpdateFileQuietly(file);
        throw FormatError(kChecksumMissing);
    }
    std::string actualDigest;
    try {
        actualDigest = fileSha256(file);
    } catch (...) {
        removeUpdateFileQuietly(file);
        throw;
    }
    if (actualDigest != expectedDigest) {
        removeUpdateFileQuietly(file);
        throw FormatError(kVerificationFailed);
    }
    return file;
}

std::string SoftwareUpdateService::fileSha256(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Could not read " + file.string());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 is unavailable.");
    }
    std::vector<char> buffer(64 * 1024);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = in.gcount();
        if (count > 0 && EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(count)) != 1) {
            throw std::runtime_error("SHA-256 failed.");
        }
    }
    if (in.bad()) throw std::runtime_error("Could not read " + file.string());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) throw std::runtime_error("SHA-256 failed.");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace shelvora
