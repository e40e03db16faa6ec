#include <stdio.h>

#include <fcntl.h>

#include <cerrno>

#include "core/api/http_client.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/data/cloud_backup_url.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

// Downloading one backup object to a new file, streamed to disk.
namespace shelvora {
namespace {

constexpr int kMaxRequests = 4;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Removes the partial file however the download ends.
struct PartialFile {
    std::filesystem::path path;
    ~PartialFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

}  // namespace

void CloudBackupProvider::download(const CloudBackupObject& object, const std::filesystem::path& destination,
                                   CloudBackupCancellation& cancellation, const CloudBackupProgress& onProgress) {
    const std::uint64_t startGeneration = generation();
    verified(object, cancellation);
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(destination, error))) {
        throw CloudBackupProviderException("destination_exists");
    }
    const bool google = _kind == CloudBackupProviderKind::googleDrive;
    std::string url = google ? HttpClient::withQuery(objectUrl(object.id), {{"alt", "media"}})
                             : objectUrl(object.id) + "/content";
    PartialFile partial{destination.string() + ".partial-" + cloudBackupRandomText()};

    HttpClient client;  // one client serves every hop
    bool first = true;
    bool finished = false;
    for (int attempt = 0; attempt < kMaxRequests && !finished; ++attempt) {
        cancellation.check();
        DownloadRequest hop;
        hop.url = url;
        hop.destination = partial.path;
        hop.timeout = std::chrono::milliseconds(0);
        hop.stallTimeout = _environment.networkTimeout;
        hop.cancel = cancellation.flag();
        hop.followRedirects = false;
        hop.maxBytes = object.size;
        // Only the drive itself sees the token; a redirect target gets neither it nor If-Match.
        if (first) {
            hop.headers.emplace_back("Authorization", "Bearer " + accessToken(&cancellation));
            if (!google && object.revision) hop.headers.emplace_back("If-Match", *object.revision);
        }
        hop.onProgress = [&](const DownloadProgress& progress) {
            if (onProgress) onProgress(progress.receivedBytes, object.size);
        };
        first = false;
        if (onProgress && attempt == 0) onProgress(0, object.size);
        HttpResult result = client.download(hop);
        for (auto& header : hop.headers) std::fill(header.second.begin(), header.second.end(), '\0');
        if (!result.ok()) {
            const auto kind = result.error().kind;
            if (kind == HttpErrorKind::Cancelled) throw CloudBackupProviderException("cancelled");
            if (kind == HttpErrorKind::TooLarge) throw CloudBackupProviderException("download_size_mismatch");
            throw HttpTransportError(result.error());
        }
        const HttpResponse& response = result.response();
        if (isRedirect(response.status)) {
            const auto location = response.header("location");
            if (!location || !isAllowedDriveContentUrl(*location, _kind, _environment.endpoints)) {
                throw CloudBackupProviderException("provider_url_invalid");
            }
            url = *location;
            continue;
        }
        if (response.status != 200) throw CloudBackupProviderException("download_failed", response.status);
        finished = true;
    }
    if (!finished) throw CloudBackupProviderException("download_failed");
    if (std::filesystem::file_size(partial.path, error) != object.size || error) {
        throw CloudBackupProviderException("download_size_mismatch");
    }
    cancellation.check();
    if (generation() != startGeneration) throw CloudBackupProviderException("cancelled");
    if (::renameat2(AT_FDCWD, partial.path.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) throw CloudBackupProviderException("destination_exists");
        throw std::filesystem::filesystem_error("download", destination, std::error_code(errno, std::generic_category()));
    }
}

}  // namespace shelvora
