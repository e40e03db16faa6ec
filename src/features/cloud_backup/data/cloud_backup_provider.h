#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "features/cloud_backup/data/cloud_backup_endpoints.h"
#include "features/cloud_backup/data/cloud_backup_objects.h"
#include "features/cloud_backup/domain/cloud_backup_cancellation.h"
#include "features/cloud_backup/domain/cloud_backup_provider_kind.h"

namespace shelvora {

class Clock;
class CredentialStore;
struct HttpResponse;
struct CloudBackupTokenRecord;

struct CloudBackupOAuthConfiguration {
    std::string clientId;        // direct sign-in; empty: the broker is required
    std::string brokerOrigin;    // the maker's sign-in broker; when set it is used
    std::string microsoftTenant = "common";
    std::string callbackMessage = "Cloud account connected. You can close this window and return to Shelvora.";
};

struct CloudBackupAccountState {
    CloudBackupConnectionStatus status = CloudBackupConnectionStatus::disconnected;
    std::optional<std::string> accountLabel;
    std::optional<std::string> accountSubject;
};

// What a provider needs from its surroundings; tests replace the clock, the waits, the browser
// and the addresses.
struct CloudBackupProviderEnvironment {
    CredentialStore* store = nullptr;
    const Clock* clock = nullptr;
    // Opens the address in the system browser; false when it could not.
    std::function<bool(const std::string& url)> openBrowser;
    CloudBackupEndpoints endpoints = CloudBackupEndpoints::defaults();
    // The pause between upload retries; by default a wait that ends early on cancellation.
    std::function<void(std::chrono::seconds, CloudBackupCancellation&)> pause;
    std::chrono::milliseconds authorizationTimeout{300000};
    std::chrono::milliseconds networkTimeout{90000};
};

using CloudBackupProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The client of one personal drive account (Google Drive's application data folder or OneDrive's
// application folder) for one local data directory: sign-in through the system browser with
// PKCE, tokens kept only in the secure credential store, and the backup objects. Calls are
// synchronous and may come from several threads; one sign-in and one upload run at a time, and
// expired tokens are refreshed once for all callers. Failures are CloudBackupProviderException.
class CloudBackupProvider {
public:
    CloudBackupProvider(CloudBackupOAuthConfiguration configuration, CloudBackupProviderKind kind, std::string scopeId,
                        CloudBackupProviderEnvironment environment);
    ~CloudBackupProvider();
    CloudBackupProvider(const CloudBackupProvider&) = delete;
    CloudBackupProvider& operator=(const CloudBackupProvider&) = delete;

    CloudBackupProviderKind kind() const { return _kind; }

    // Account
    CloudBackupAccountState connect(CloudBackupCancellation& cancellation);
    void disconnect();
    CloudBackupAccountState accountState();

    // Objects
    CloudBackupObjectPage list(CloudBackupCancellation& cancellation, const std::optional<std::string>& pageToken = {},
                               int pageSize = 25);
    CloudBackupObject getObject(const std::string& id, CloudBackupCancellation& cancellation);
    void remove(const CloudBackupObject& object, CloudBackupCancellation& cancellation);
    void download(const CloudBackupObject& object, const std::filesystem::path& destination,
                  CloudBackupCancellation& cancellation, const CloudBackupProgress& onProgress = {});
    CloudBackupObject upload(const std::filesystem::path& file, CloudBackupCancellation& cancellation,
                             const std::string& name, const CloudBackupProgress& onProgress = {});

    // Entry names in the secure store.
    std::string tokensEntry() const { return _storagePrefix + ".tokens"; }
    std::string uploadEntry() const { return _storagePrefix + ".upload"; }
    // "broker:<origin>:<kind>" or the client id.
    std::string configurationId() const;

    // One request to a drive or token endpoint (see cloud_backup_request.cpp).
    struct Request {
        std::string method = "GET";
        std::string url;
        bool authenticated = false;
        std::vector<std::pair<std::string, std::string>> headers;
        std::optional<std::string> bytes;
        std::optional<std::vector<std::pair<std::string, std::string>>> form;
        std::optional<std::string> json;
    };
    HttpResponse request(const Request& request, CloudBackupCancellation* cancel);
    // A valid access token, refreshed when needed.
    std::string accessToken(CloudBackupCancellation* cancel);

private:
    friend class CloudBackupUpload;

    void checkReady() const;
    bool usesBroker() const;
    std::optional<CloudBackupTokenRecord> readRecord();
    void storeRecord(const CloudBackupTokenRecord& record, bool subjectFirst);
    std::string refresh(const CloudBackupTokenRecord& record, std::uint64_t generation);
    std::uint64_t generation() const;
    void forgetFolder();

    std::string authorizationUrl(const std::string& redirectUri, const std::string& state,
                                 const std::string& challenge) const;
    std::string tokenUrl() const;
    CloudBackupTokenRecord exchangeCode(const std::string& code, const std::string& verifier,
                                        const std::string& redirectUri, CloudBackupCancellation& cancellation);
    void establishIdentity(CloudBackupTokenRecord& record, const std::string& tokenAnswer,
                           CloudBackupCancellation& cancellation);

    // Drive paths
    std::string driveUrl(const std::string& path) const;
    std::string objectUrl(const std::string& id) const;  // "files/<id>" or "items/<id>"
    // The item as one owned object, after the owned-object rule.
    CloudBackupObject ownedObject(const std::string& body, const std::string& folder) const;
    std::string folderId(CloudBackupCancellation& cancellation);
    CloudBackupObject verified(const CloudBackupObject& object, CloudBackupCancellation& cancellation);

    CloudBackupOAuthConfiguration _configuration;
    CloudBackupProviderKind _kind;
    std::string _scopeId;
    CloudBackupProviderEnvironment _environment;
    std::string _storagePrefix;

    // One mutex for the flags, the generation, the folder cache and the shared refresh.
    mutable std::mutex _mutex;
    std::uint64_t _generation = 0;
    bool _connecting = false;
    bool _uploading = false;
    std::optional<std::string> _folderId;
    std::shared_future<std::string> _refresh;
    std::thread _refreshThread;
};

// Raises the provider failure for a non-2xx status: 401 reauthorization_required, 403
// permission_denied, 404 object_not_found, 409 object_conflict, 429 rate_limited, else
// provider_failed.
void requireSuccess(const HttpResponse& response);

// 43 characters of unpadded base64url from 32 secure random bytes.
std::string cloudBackupRandomText();

}  // namespace shelvora
