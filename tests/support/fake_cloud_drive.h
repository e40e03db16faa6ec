#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "features/cloud_backup/data/cloud_backup_endpoints.h"
#include "support/fake_http_server.h"

namespace shelvora::testing {

// A Google-Drive-like or OneDrive-like drive on loopback, with its sign-in (authorization, token,
// userinfo and the broker's pages) on one server and upload sessions and download targets on a
// second one, speaking the request shapes the cloud backup provider sends. Switches inject the
// troubles a real drive has.
class FakeCloudDrive {
public:
    enum class Kind { google, oneDrive };
    static constexpr const char* kFolderId = "approot-01";

    struct File {
        std::string id;
        std::string name;
        std::string bytes;
        std::string version = "1";
        std::string modified = "2026-01-02T03:04:05.000Z";
        std::map<std::string, std::string> appProperties{{"shelvoraBackup", "1"}};
        bool inAppData = true;     // Google: in the application data folder
        std::string parent = kFolderId;  // OneDrive
        bool isFolder = false;
    };

    explicit FakeCloudDrive(Kind kind);
    ~FakeCloudDrive();
    FakeCloudDrive(const FakeCloudDrive&) = delete;
    FakeCloudDrive& operator=(const FakeCloudDrive&) = delete;

    CloudBackupEndpoints endpoints() const;
    std::string brokerOrigin() const { return api.url(); }

    // A browser that follows the authorization address to the loopback redirect on a thread of its
    // own, as the system browser does. Wait for it with joinBrowser().
    std::function<bool(const std::string&)> browser();
    void joinBrowser();
    std::string lastAuthorizationUrl() const;

    void addFile(File file);
    // Deletes a file as someone working in the drive would.
    void removeFile(const std::string& id);
    std::optional<File> file(const std::string& id) const;
    std::vector<File> files() const;

    // Every secret the fake handed out or received (codes, tokens, verifiers, session addresses).
    std::set<std::string> secretsSeen() const;

    // Switches (set before the calls they affect).
    struct Switches {
        std::string authorizationError;             // the browser comes back with error=<this>
        std::optional<std::string> tokenType = "Bearer";
        std::optional<std::string> scope;           // "scope" in token answers; none: omitted
        std::string expiresInJson = "3600";          // raw JSON value of "expires_in"; "" omits it
        bool rotateRefreshToken = true;
        int refreshDelayMs = 0;
        std::string accountEmail = "ada@example.test";
        std::deque<int> chunkStatuses;               // answers to the next chunk PUTs instead of storing
        std::deque<int> chunkDrops;                  // PUTs dropped after storing: stall for this long (ms)
        std::deque<int> chunkDelays;                 // PUTs answered this long (ms) after storing
        std::deque<std::int64_t> reportedOffsets;    // offsets reported after PUTs instead of the truth
        bool sessionsExpired = false;
        int downloadRedirects = 1;                   // hops before the bytes
        std::string downloadRedirectTarget;          // replaces the first hop's location when set
        std::string extraDownloadByte;               // sent after the file's bytes
        std::string oneDriveNextLink;                // "@odata.nextLink" instead of the fake's own
        std::string pageBody;                        // a raw list answer
        int listDelayMs = 0;                         // list answers this long (ms) late
    };
    Switches& switches() { return _switches; }
    std::mutex& mutex() { return _mutex; }

    int refreshCount() const;
    int sessionsOpened() const;
    std::uint64_t bytesReceived() const;
    void revokeAccessTokens();
    // Requests carrying an Authorization header on the content server.
    int authorizedContentRequests() const;

    FakeHttpServer api;
    FakeHttpServer content;

private:
    struct Session {
        std::string remoteId;
        std::string name;
        std::uint64_t size = 0;
        std::string received;  // moved into the file once complete
        bool finished = false;
        std::map<std::string, std::string> appProperties;
        std::uint64_t receivedSize() const { return finished ? size : received.size(); }
    };

    FakeHttpResponse handleApi(const FakeHttpRequest& request);
    FakeHttpResponse handleContent(const FakeHttpRequest& request);
    FakeHttpResponse authorize(const FakeHttpRequest& request);
    FakeHttpResponse token(const FakeHttpRequest& request, bool broker);
    FakeHttpResponse tokenAnswer(bool broker, bool withRefresh);
    FakeHttpResponse drive(const FakeHttpRequest& request, const std::string& path);
    FakeHttpResponse list(const FakeHttpRequest& request);
    FakeHttpResponse openSession(const FakeHttpRequest& request, const std::string& path);
    FakeHttpResponse uploadChunk(const FakeHttpRequest& request, const std::string& sessionId);
    FakeHttpResponse sessionState(const std::string& sessionId);
    FakeHttpResponse download(const std::string& id);
    std::string itemJson(const File& file) const;
    bool authorized(const FakeHttpRequest& request) const;
    std::string issue(const std::string& prefix, bool secret = true);

    Kind _kind;
    mutable std::mutex _mutex;
    Switches _switches;
    std::map<std::string, File> _files;
    std::map<std::string, Session> _sessions;
    struct Grant {
        std::string challenge;
        std::string redirect;
    };
    std::map<std::string, Grant> _codes;
    std::set<std::string> _accessTokens;
    std::set<std::string> _refreshTokens;
    std::set<std::string> _secrets;
    std::string _lastAuthorizationUrl;
    int _counter = 0;
    int _refreshes = 0;
    int _sessionsOpened = 0;
    int _authorizedContent = 0;
    std::uint64_t _bytesReceived = 0;
    std::vector<std::thread> _browsers;
};

// One GET through HttpClient without following redirects: (status, location header).
std::pair<int, std::string> fakeBrowserGet(const std::string& url);

}  // namespace shelvora::testing
