#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <algorithm>

#include "core/api/http_client.h"
#include "core/services/credential_store.h"
#include "core/utils/base64.h"
#include "features/cloud_backup/data/cloud_backup_busy_flag.h"
#include "features/cloud_backup/data/cloud_backup_drive_items.h"
#include "features/cloud_backup/data/cloud_backup_json.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/data/cloud_backup_url.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"
#include "core/utils/text_shape.h"
#include "core/utils/text.h"

// Resumable uploads: Google Drive's resumable sessions and OneDrive's upload sessions, resumed
// after a restart from the session kept in the secure store.
namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint64_t kChunkBytes = 5242880;  // 5 MiB
constexpr int kMaxTrouble = 3;
// Offsets that move back and forth would otherwise resend the file for ever.
constexpr std::uint64_t kMaxSendFactor = 3;

[[noreturn]] void fail(const char* code, std::optional<int> status = std::nullopt) {
    throw CloudBackupProviderException(code, status);
}

class FileReader {
public:
    explicit FileReader(const std::filesystem::path& file) : _fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (_fd < 0) throw std::filesystem::filesystem_error("upload", file, std::error_code(errno, std::generic_category()));
    }
    ~FileReader() { ::close(_fd); }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Exactly `length` bytes at the offset.
    std::string readAt(std::uint64_t offset, std::size_t length) const {
        std::string out(length, '\0');
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(_fd, out.data() + done, length - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw std::runtime_error("The backup file changed while it was uploaded.");
            done += static_cast<std::size_t>(got);
        }
        return out;
    }
    int fd() const { return _fd; }

private:
    int _fd;
};

// The SHA-256 of the file, read in pieces, in lower-case hex.
std::string fileDigest(const FileReader& reader, std::uint64_t size, CloudBackupCancellation& cancellation) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    if (context == nullptr || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(context);
        throw std::runtime_error("SHA-256 failed");
    }
    std::uint64_t offset = 0;
    try {
        while (offset < size) {
            cancellation.check();
            const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(1048576, size - offset));
            const std::string piece = reader.readAt(offset, length);
            EVP_DigestUpdate(context, piece.data(), piece.size());
            offset += length;
        }
    } catch (...) {
        EVP_MD_CTX_free(context);
        throw;
    }
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    return hexEncodeLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool isFinished(const HttpResponse& response) {
    if (response.status != 200 && response.status != 201) return false;
    const Json body = Json::parse(response.body, nullptr, false);
    return body.is_object() && body.contains("id") && !body["id"].is_null();
}

}  // namespace

// One upload of one file; the provider's flag keeps it the only one.
class CloudBackupUpload {
public:
    CloudBackupUpload(CloudBackupProvider& provider, const std::filesystem::path& file, CloudBackupCancellation& cancellation,
                      const std::string& name, const CloudBackupProgress& onProgress)
        : _provider(provider), _cancellation(cancellation), _name(name), _onProgress(onProgress), _reader(file) {
        std::error_code error;
        _size = std::filesystem::file_size(file, error);
        if (error) throw std::filesystem::filesystem_error("upload", file, error);
    }

    CloudBackupObject run();

private:
    bool google() const { return _provider._kind == CloudBackupProviderKind::googleDrive; }
    CredentialStore& store() { return *_provider._environment.store; }
    void progress(std::uint64_t done) {
        if (_onProgress) _onProgress(done, _size);
    }

    Json readSession();
    void saveSession(const Json& record);
    std::optional<CloudBackupObject> recoverGoogle();
    std::string openSession();
    HttpResponse queryStatus();
    std::uint64_t offsetOf(const HttpResponse& response);
    HttpResponse sendChunk(std::uint64_t offset, std::size_t length);
    CloudBackupObject finish(const HttpResponse& response);

    CloudBackupProvider& _provider;
    CloudBackupCancellation& _cancellation;
    std::string _name;
    const CloudBackupProgress& _onProgress;
    FileReader _reader;
    std::uint64_t _size = 0;
    std::string _digest;
    std::string _fingerprint;
    std::string _folder;
    std::optional<std::string> _remoteId;
    std::string _url;
    std::uint64_t _startGeneration = 0;
};

Json CloudBackupUpload::readSession() {
    try {
        const auto text = store().read(_provider.uploadEntry());
        if (!text) return Json();
        Json record = Json::parse(*text, nullptr, false);
        if (record.is_object() && record.value("fingerprint", std::string()) == _fingerprint) return record;
    } catch (const CredentialStoreError&) {
        // An unreadable session only means starting afresh.
    }
    return Json();
}

void CloudBackupUpload::saveSession(const Json& record) {
    store().write(_provider.uploadEntry(), record.dump());
}

std::optional<CloudBackupObject> CloudBackupUpload::recoverGoogle() {
    CloudBackupProvider::Request lookup;
    lookup.url = HttpClient::withQuery(_provider.objectUrl(*_remoteId), {{"fields", kGoogleObjectFields}});
    lookup.authenticated = true;
    const HttpResponse answer = _provider.request(lookup, &_cancellation);
    if (answer.status == 404) return std::nullopt;
    requireSuccess(answer);
    const Json item = parseJsonObject(answer.body);
    if (!driveItemIsOwned(item, _provider._kind, "")) fail("object_conflict");
    const CloudBackupObject object = driveItemObject(item, _provider._kind);
    const auto properties = item.find("appProperties");
    const bool sameContent = properties != item.end() && properties->is_object() &&
                             properties->value("artifactSha256", std::string()) == _digest;
    if (object.name != _name || object.size != _size || !sameContent) fail("object_conflict");
    return object;
}

std::string CloudBackupUpload::openSession() {
    CloudBackupProvider::Request create;
    create.method = "POST";
    create.authenticated = true;
    if (google()) {
        create.url = HttpClient::withQuery(_provider._environment.endpoints.googleUploadOrigin + "/upload/drive/v3/files",
                                           {{"uploadType", "resumable"}, {"fields", kGoogleObjectFields}});
        create.headers = {{"X-Upload-Content-Type", "application/octet-stream"},
                          {"X-Upload-Content-Length", std::to_string(_size)}};
        Json body;
        body["id"] = *_remoteId;
        body["name"] = _name;
        body["parents"] = Json::array({"appDataFolder"});
        body["appProperties"] = {{"shelvoraBackup", "1"}, {"artifactSha256", _digest}};
        body["mimeType"] = "application/octet-stream";
        create.json = body.dump();
    } else {
        create.url = _provider.driveUrl("items/" + HttpClient::encodePathSegment(_folder) + ":/" + _name +
                                        ":/createUploadSession");
        Json body;
        // Never replaces a file of the same name.
        body["item"] = {{"@microsoft.graph.conflictBehavior", "fail"}, {"name", _name}};
        create.json = body.dump();
    }
    const HttpResponse answer = _provider.request(create, &_cancellation);
    requireSuccess(answer);
    std::optional<std::string> url;
    if (google()) {
        url = answer.header("location");
    } else {
        const Json body = parseJsonObject(answer.body);
        if (body.contains("uploadUrl") && body["uploadUrl"].is_string()) url = body["uploadUrl"].get<std::string>();
    }
    if (!url) fail("provider_response_invalid");
    if (!isAllowedDriveContentUrl(*url, _provider._kind, _provider._environment.endpoints)) fail("provider_url_invalid");
    Json record;
    record["url"] = *url;
    record["fingerprint"] = _fingerprint;
    if (_remoteId) record["remote_id"] = *_remoteId;
    saveSession(record);
    return *url;
}

HttpResponse CloudBackupUpload::queryStatus() {
    CloudBackupProvider::Request status;
    status.url = _url;
    if (google()) {
        status.method = "PUT";
        status.authenticated = true;
        status.headers = {{"Content-Range", "bytes */" + std::to_string(_size)}, {"Content-Length", "0"}};
        status.bytes = std::string();
    }
    return _provider.request(status, &_cancellation);
}

std::uint64_t CloudBackupUpload::offsetOf(const HttpResponse& response) {
    std::optional<std::uint64_t> offset;
    if (google() && response.status == 308) {
        const auto range = response.header("range");
        if (!range) {
            offset = 0;
        } else {
            constexpr std::string_view kPrefix = "bytes=0-";
            const std::string_view last = std::string_view(*range).substr(std::min(range->size(), kPrefix.size()));
            if (!startsWith(*range, kPrefix) || !text_shape::isDigits(last, 1, 19)) fail("upload_response_invalid");
            offset = std::stoull(std::string(last)) + 1;
        }
    } else if (!google() && (response.status == 200 || response.status == 202)) {
        const Json body = Json::parse(response.body, nullptr, false);
        const auto ranges = body.is_object() ? body.find("nextExpectedRanges") : body.end();
        if (!body.is_object() || ranges == body.end() || !ranges->is_array() || ranges->size() != 1 ||
            !(*ranges)[0].is_string()) {
            fail("upload_response_invalid");
        }
        const std::string text = (*ranges)[0].get<std::string>();
        const std::string start = text.substr(0, text.find('-'));
        if (start.empty() || start.size() > 19 || start.find_first_not_of("0123456789") != std::string::npos) {
            fail("upload_response_invalid");
        }
        offset = std::stoull(start);
    } else {
        requireSuccess(response);
        fail("upload_response_invalid");
    }
    if (*offset >= _size) fail("upload_response_invalid");
    return *offset;
}

HttpResponse CloudBackupUpload::sendChunk(std::uint64_t offset, std::size_t length) {
    CloudBackupProvider::Request put;
    put.method = "PUT";
    put.url = _url;
    put.authenticated = google();  // a OneDrive session address authorises itself
    put.headers = {{"Content-Type", "application/octet-stream"},
                   {"Content-Range", "bytes " + std::to_string(offset) + "-" + std::to_string(offset + length - 1) +
                                         "/" + std::to_string(_size)}};
    put.bytes = _reader.readAt(offset, length);
    HttpResponse answer = _provider.request(put, &_cancellation);
    if (answer.status >= 500 || answer.status == 429) fail("upload_retry", answer.status);
    return answer;
}

CloudBackupObject CloudBackupUpload::finish(const HttpResponse& response) {
    const Json item = Json::parse(response.body, nullptr, false);
    if (!item.is_object() || !driveItemIsOwned(item, _provider._kind, _folder)) fail("provider_response_invalid");
    const CloudBackupObject object = driveItemObject(item, _provider._kind);
    if (object.name != _name || object.size != _size) fail("provider_response_invalid");
    // Google keeps the session record so that the same upload finds the object again.
    if (!google()) store().remove(_provider.uploadEntry());
    progress(_size);
    return object;
}

CloudBackupObject CloudBackupUpload::run() {
    _startGeneration = _provider.generation();
    _digest = fileDigest(_reader, _size, _cancellation);
    _fingerprint = _digest + ":" + std::to_string(_size) + ":" + _name;
    Json session = readSession();
    if (!google()) _folder = _provider.folderId(_cancellation);
    if (google()) {
        if (session.contains("remote_id") && session["remote_id"].is_string()) {
            _remoteId = session["remote_id"].get<std::string>();
        } else {
            CloudBackupProvider::Request ids;
            ids.url = HttpClient::withQuery(_provider.driveUrl("files/generateIds"),
                                            {{"count", "1"}, {"space", "appDataFolder"}, {"type", "files"}});
            ids.authenticated = true;
            const HttpResponse answer = _provider.request(ids, &_cancellation);
            requireSuccess(answer);
            const Json body = parseJsonObject(answer.body);
            const auto list = body.find("ids");
            if (list == body.end() || !list->is_array() || list->size() != 1 || !(*list)[0].is_string()) {
                fail("provider_response_invalid");
            }
            _remoteId = (*list)[0].get<std::string>();
            session = Json{{"fingerprint", _fingerprint}, {"remote_id", *_remoteId}};
            saveSession(session);
        }
        if (auto found = recoverGoogle()) {
            progress(_size);
            return *found;
        }
    }

    std::uint64_t offset = 0;
    if (session.contains("url") && session["url"].is_string()) {
        _url = session["url"].get<std::string>();
        if (!isAllowedDriveContentUrl(_url, _provider._kind, _provider._environment.endpoints)) {
            fail("provider_url_invalid");
        }
        const HttpResponse status = queryStatus();
        if (isFinished(status)) return finish(status);
        if (status.status == 404 || status.status == 410) {
            if (google() && _remoteId) {
                if (auto found = recoverGoogle()) {
                    progress(_size);
                    return *found;
                }
                saveSession(Json{{"fingerprint", _fingerprint}, {"remote_id", *_remoteId}});
            } else {
                store().remove(_provider.uploadEntry());
            }
            fail("upload_session_expired", status.status);
        }
        offset = offsetOf(status);
    } else {
        _url = openSession();
    }

    progress(offset);
    int trouble = 0;
    std::uint64_t sent = 0;
    for (;;) {
        _cancellation.check();
        // A disconnect while the upload runs ends it before anything more is sent.
        if (_provider.generation() != _startGeneration) fail("cancelled");
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, _size - offset));
        if (sent + length > kMaxSendFactor * _size) fail("upload_stalled");
        sent += length;
        HttpResponse answer;
        try {
            answer = sendChunk(offset, length);
        } catch (const CloudBackupProviderException& error) {
            const bool retriable =
                error.code() == "network_timeout" || error.code() == "network_failed" || error.code() == "upload_retry";
            if (!retriable || trouble >= kMaxTrouble) throw;
            ++trouble;
            _provider._environment.pause(std::chrono::seconds(trouble), _cancellation);
            answer = queryStatus();
        }
        if (isFinished(answer)) return finish(answer);
        const std::uint64_t next = offsetOf(answer);
        if (next == offset) {
            if (trouble >= kMaxTrouble) fail("upload_stalled");
            ++trouble;
        }
        progress(next);
        if (next > offset) trouble = 0;
        offset = next;
    }
}

CloudBackupObject CloudBackupProvider::upload(const std::filesystem::path& file, CloudBackupCancellation& cancellation,
                                              const std::string& name, const CloudBackupProgress& onProgress) {
    CloudBackupBusyFlag busy(_mutex, _uploading);
    checkReady();
    cancellation.check();
    if (!isCloudBackupObjectName(name)) fail("invalid_object_name");
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size < 1) fail("empty_artifact");
    return CloudBackupUpload(*this, file, cancellation, name, onProgress).run();
}

}  // namespace shelvora
