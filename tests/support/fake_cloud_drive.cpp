#include "support/fake_cloud_drive.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <thread>

#include "core/api/http_client.h"
#include "core/utils/sha256_digest.h"
#include "features/cloud_backup/data/cloud_backup_form.h"

namespace shelvora::testing {
namespace {

using Json = nlohmann::ordered_json;

FakeHttpResponse jsonAnswer(int status, const Json& body) {
    return FakeHttpResponse::json(status, body.dump());
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::string percentDecode(const std::string& text) {
    const auto fields = parseFormFields("x=" + text);
    return fields.empty() ? "" : fields.front().second;
}

}  // namespace

std::pair<int, std::string> fakeBrowserGet(const std::string& url) {
    HttpClient client;
    HttpRequest request;
    request.url = url;
    request.followRedirects = false;
    request.timeout = std::chrono::seconds(10);
    const HttpResult result = client.send(request);
    if (!result.ok()) return {0, ""};
    return {result.response().status, result.response().header("location").value_or("")};
}

FakeCloudDrive::FakeCloudDrive(Kind kind) : _kind(kind) {
    api.onOther([this](const FakeHttpRequest& request) { return handleApi(request); });
    content.onOther([this](const FakeHttpRequest& request) { return handleContent(request); });
}

// The servers' handlers read the files, sessions and tokens below them, which members destroy
// first: both servers stop before any of it goes.
FakeCloudDrive::~FakeCloudDrive() {
    joinBrowser();
    api.stop();
    content.stop();
}

CloudBackupEndpoints FakeCloudDrive::endpoints() const {
    CloudBackupEndpoints out;
    out.googleAuthorizationUrl = api.url("/o/oauth2/v2/auth");
    out.googleTokenUrl = api.url("/token");
    out.googleUserinfoUrl = api.url("/v1/userinfo");
    out.googleApiOrigin = api.url();
    out.googleUploadOrigin = api.url();
    out.microsoftLoginOrigin = api.url();
    out.microsoftGraphOrigin = api.url();
    out.googleContentHosts = {content.url()};
    out.microsoftContentDomains = {content.url()};
    return out;
}

std::function<bool(const std::string&)> FakeCloudDrive::browser() {
    return [this](const std::string& url) {
        // Called on the service's worker while the test may be joining earlier browsers.
        std::lock_guard lock(_mutex);
        _lastAuthorizationUrl = url;
        _browsers.emplace_back([url] {
            const auto [status, location] = fakeBrowserGet(url);
            if (status == 302 && !location.empty()) fakeBrowserGet(location);
        });
        return true;
    };
}

void FakeCloudDrive::joinBrowser() {
    // Joined without the lock: the servers' handlers take it while a browser waits for them.
    std::vector<std::thread> running;
    {
        std::lock_guard lock(_mutex);
        running.swap(_browsers);
    }
    for (auto& thread : running) {
        if (thread.joinable()) thread.join();
    }
}

std::string FakeCloudDrive::lastAuthorizationUrl() const {
    std::lock_guard lock(_mutex);
    return _lastAuthorizationUrl;
}

void FakeCloudDrive::addFile(File file) {
    std::lock_guard lock(_mutex);
    _files[file.id] = std::move(file);
}

void FakeCloudDrive::removeFile(const std::string& id) {
    std::lock_guard lock(_mutex);
    _files.erase(id);
}

std::optional<FakeCloudDrive::File> FakeCloudDrive::file(const std::string& id) const {
    std::lock_guard lock(_mutex);
    const auto it = _files.find(id);
    if (it == _files.end()) return std::nullopt;
    return it->second;
}

std::vector<FakeCloudDrive::File> FakeCloudDrive::files() const {
    std::lock_guard lock(_mutex);
    std::vector<File> out;
    for (const auto& [id, file] : _files) out.push_back(file);
    return out;
}

std::set<std::string> FakeCloudDrive::secretsSeen() const {
    std::lock_guard lock(_mutex);
    return _secrets;
}

int FakeCloudDrive::refreshCount() const {
    std::lock_guard lock(_mutex);
    return _refreshes;
}

int FakeCloudDrive::sessionsOpened() const {
    std::lock_guard lock(_mutex);
    return _sessionsOpened;
}

std::uint64_t FakeCloudDrive::bytesReceived() const {
    std::lock_guard lock(_mutex);
    return _bytesReceived;
}

int FakeCloudDrive::authorizedContentRequests() const {
    std::lock_guard lock(_mutex);
    return _authorizedContent;
}

void FakeCloudDrive::revokeAccessTokens() {
    std::lock_guard lock(_mutex);
    _accessTokens.clear();
}

std::string FakeCloudDrive::issue(const std::string& prefix, bool secret) {
    const int number = ++_counter;
    std::string value = prefix + "-" + std::to_string(number) + "-" + sha256Hex(std::to_string(number) + prefix).substr(0, 20);
    if (secret) _secrets.insert(value);
    return value;
}

bool FakeCloudDrive::authorized(const FakeHttpRequest& request) const {
    const auto header = request.header("Authorization");
    return header && startsWith(*header, "Bearer ") && _accessTokens.count(header->substr(7)) > 0;
}

std::string FakeCloudDrive::itemJson(const File& file) const {
    Json item;
    item["id"] = file.id;
    item["name"] = file.name;
    if (_kind == Kind::google) {
        item["size"] = std::to_string(file.bytes.size());
        item["modifiedTime"] = file.modified;
        item["spaces"] = file.inAppData ? Json::array({"appDataFolder"}) : Json::array({"drive"});
        item["appProperties"] = file.appProperties;
        item["version"] = file.version;
    } else {
        item["size"] = file.bytes.size();
        item["lastModifiedDateTime"] = file.modified;
        item["parentReference"] = {{"id", file.parent}};
        if (file.isFolder) {
            item["folder"] = Json::object();
        } else {
            item["file"] = Json::object();
        }
        item["eTag"] = "\"{" + file.id + "}," + file.version + "\"";
    }
    return item.dump();
}

FakeHttpResponse FakeCloudDrive::handleApi(const FakeHttpRequest& request) {
    std::lock_guard lock(_mutex);
    const std::string& path = request.path;
    if (request.method == "GET" && (path == "/o/oauth2/v2/auth" || path == "/common/oauth2/v2.0/authorize" ||
                                    path == "/auth/google" || path == "/auth/microsoft")) {
        return authorize(request);
    }
    if (request.method == "POST" && (path == "/token" || path == "/common/oauth2/v2.0/token")) return token(request, false);
    if (request.method == "POST" && (path == "/api/v1/auth/cloud-backup-token" || path == "/api/v1/auth/cloud-backup-refresh")) {
        return token(request, true);
    }
    if (path == "/v1/userinfo" || path == "/oidc/userinfo") {
        if (!authorized(request)) return FakeHttpResponse::text(401, "");
        return jsonAnswer(200, {{"sub", "subject-42"}, {"email", _switches.accountEmail}, {"name", "Ada"}});
    }
    if (!authorized(request)) return FakeHttpResponse::text(401, "");
    return drive(request, path);
}

FakeHttpResponse FakeCloudDrive::authorize(const FakeHttpRequest& request) {
    const std::string redirect = request.queryValue("redirect_uri").value_or(request.queryValue("return_url").value_or(""));
    const std::string state = request.queryValue("state").value_or("");
    const std::string challenge = request.queryValue("code_challenge").value_or("");
    _secrets.insert(state);
    if (redirect.empty() || state.empty() || challenge.empty()) return FakeHttpResponse::text(400, "");
    if (!_switches.authorizationError.empty()) {
        return FakeHttpResponse::text(302, "").withHeader(
            "Location", redirect + "?error=" + _switches.authorizationError + "&state=" + HttpClient::encodeQueryValue(state));
    }
    const std::string code = issue("code");
    _codes[code] = Grant{challenge, redirect};
    return FakeHttpResponse::text(302, "").withHeader(
        "Location", redirect + "?code=" + HttpClient::encodeQueryValue(code) + "&state=" + HttpClient::encodeQueryValue(state));
}

FakeHttpResponse FakeCloudDrive::tokenAnswer(bool broker, bool withRefresh) {
    Json body;
    const std::string access = issue("access");
    _accessTokens.insert(access);
    body["access_token"] = access;
    if (_switches.tokenType) body["token_type"] = *_switches.tokenType;
    if (!_switches.expiresInJson.empty()) body["expires_in"] = Json::parse(_switches.expiresInJson);
    if (_switches.scope) body["scope"] = *_switches.scope;
    if (withRefresh) {
        const std::string refresh = issue("refresh");
        _refreshTokens.insert(refresh);
        body["refresh_token"] = refresh;
    }
    if (broker) {
        body["account_subject"] = "subject-42";
        body["account_label"] = " " + _switches.accountEmail + " ";
    }
    return jsonAnswer(200, body);
}

FakeHttpResponse FakeCloudDrive::token(const FakeHttpRequest& request, bool broker) {
    const auto form = parseFormFields(request.body);
    const auto field = [&](const char* name) {
        const auto values = formValues(form, name);
        return values.empty() ? std::string() : values.front();
    };
    for (const char* name : {"code", "code_verifier", "refresh_token"}) {
        if (!field(name).empty()) _secrets.insert(field(name));
    }
    const bool refresh = broker ? request.path.find("refresh") != std::string::npos : field("grant_type") == "refresh_token";
    if (refresh) {
        if (_refreshTokens.count(field("refresh_token")) == 0) return jsonAnswer(400, {{"error", "invalid_grant"}});
        ++_refreshes;
        FakeHttpResponse answer = tokenAnswer(broker, _switches.rotateRefreshToken);
        if (_switches.refreshDelayMs > 0) answer = answer.delayed(std::chrono::milliseconds(_switches.refreshDelayMs));
        return answer;
    }
    const auto grant = _codes.find(field("code"));
    if (grant == _codes.end()) return jsonAnswer(400, {{"error", "invalid_grant"}});
    const Grant expected = grant->second;
    _codes.erase(grant);  // a code works once
    const std::string verifier = field("code_verifier");
    if (base64UrlNoPadding(sha256Bytes(verifier)) != expected.challenge) return jsonAnswer(400, {{"error", "invalid_grant"}});
    if (!broker && (field("redirect_uri") != expected.redirect || field("client_id").empty())) {
        return jsonAnswer(400, {{"error", "invalid_grant"}});
    }
    return tokenAnswer(broker, true);
}

FakeHttpResponse FakeCloudDrive::drive(const FakeHttpRequest& request, const std::string& path) {
    const bool google = _kind == Kind::google;
    if (google && request.method == "POST" && path == "/upload/drive/v3/files") return openSession(request, path);
    if (google && path == "/drive/v3/files" && request.method == "GET") return list(request);
    if (google && path == "/drive/v3/files/generateIds") return jsonAnswer(200, {{"ids", {issue("gen", false)}}});
    if (!google && path == "/v1.0/me/drive/special/approot") return jsonAnswer(200, {{"id", kFolderId}});
    if (!google && request.method == "POST" && path.find(":/createUploadSession") != std::string::npos) {
        return openSession(request, path);
    }
    const std::string prefix = google ? "/drive/v3/files/" : "/v1.0/me/drive/items/";
    if (!startsWith(path, prefix)) return FakeHttpResponse::text(404, "");
    std::string rest = path.substr(prefix.size());
    if (!google && rest == std::string(kFolderId) + "/children") return list(request);
    const bool content = !google && rest.size() > 8 && rest.substr(rest.size() - 8) == "/content";
    if (content) rest = rest.substr(0, rest.size() - 8);
    const std::string id = percentDecode(rest);
    const auto it = _files.find(id);
    if (it == _files.end()) return FakeHttpResponse::text(404, "");
    const auto ifMatch = request.header("If-Match");
    if (ifMatch && *ifMatch != "\"{" + id + "}," + it->second.version + "\"") return FakeHttpResponse::text(412, "");
    if (request.method == "DELETE") {
        _files.erase(it);
        return FakeHttpResponse::text(204, "");
    }
    if (content || request.queryValue("alt") == std::optional<std::string>("media")) return download(id);
    return FakeHttpResponse::json(200, itemJson(it->second));
}

FakeHttpResponse FakeCloudDrive::list(const FakeHttpRequest& request) {
    if (!_switches.pageBody.empty()) return FakeHttpResponse::json(200, _switches.pageBody);
    const bool google = _kind == Kind::google;
    const std::size_t size = std::stoul(request.queryValue(google ? "pageSize" : "$top").value_or("25"));
    std::size_t start = 0;
    const auto token = request.queryValue(google ? "pageToken" : "$skiptoken");
    if (token) {
        if (!startsWith(*token, "p")) return FakeHttpResponse::text(400, "");
        start = std::stoul(token->substr(1));
    }
    Json entries = Json::array();
    std::size_t index = 0;
    for (const auto& [id, file] : _files) {
        if (index++ < start) continue;
        if (entries.size() == size) break;
        entries.push_back(Json::parse(itemJson(file)));
    }
    Json body;
    body[google ? "files" : "value"] = entries;
    if (start + size < _files.size()) {
        const std::string next = "p" + std::to_string(start + size);
        if (google) {
            body["nextPageToken"] = next;
        } else {
            body["@odata.nextLink"] = _switches.oneDriveNextLink.empty()
                                          ? api.url(request.path + "?$top=" + std::to_string(size) + "&$skiptoken=" + next)
                                          : _switches.oneDriveNextLink;
        }
    }
    return jsonAnswer(200, body).delayed(std::chrono::milliseconds(_switches.listDelayMs));
}

FakeHttpResponse FakeCloudDrive::openSession(const FakeHttpRequest& request, const std::string& path) {
    const Json body = Json::parse(request.body, nullptr, false);
    Session session;
    if (_kind == Kind::google) {
        session.remoteId = body.value("id", std::string());
        session.name = body.value("name", std::string());
        session.size = std::stoull(request.header("X-Upload-Content-Length").value_or("0"));
        for (const auto& [key, value] : body["appProperties"].items()) session.appProperties[key] = value;
        if (_files.count(session.remoteId) > 0) return FakeHttpResponse::text(409, "");
    } else {
        static const std::regex pattern("^/v1\\.0/me/drive/items/([^/]+):/([^:]+):/createUploadSession$");
        std::smatch match;
        if (!std::regex_match(path, match, pattern)) return FakeHttpResponse::text(400, "");
        session.name = match[2].str();
        if (body["item"].value("@microsoft.graph.conflictBehavior", std::string()) != "fail") {
            return FakeHttpResponse::text(400, "");
        }
        for (const auto& [id, file] : _files) {
            if (file.name == session.name) return jsonAnswer(409, {{"error", {{"code", "nameAlreadyExists"}}}});
        }
        session.remoteId = issue("item", false);
    }
    const std::string sessionId = issue("session");
    _sessions[sessionId] = session;
    _secrets.insert(sessionId);  // the session address is a capability
    ++_sessionsOpened;
    const std::string url = content.url("/upload/" + sessionId);
    if (_kind == Kind::google) return FakeHttpResponse::text(200, "").withHeader("Location", url);
    return jsonAnswer(200, {{"uploadUrl", url}});
}

FakeHttpResponse FakeCloudDrive::sessionState(const std::string& sessionId) {
    const Session& session = _sessions.at(sessionId);
    const std::uint64_t received = session.receivedSize();
    if (received == session.size && session.size > 0) {
        const auto it = _files.find(session.remoteId);
        if (it != _files.end()) return FakeHttpResponse::json(200, itemJson(it->second));
    }
    if (_kind == Kind::google) {
        FakeHttpResponse answer = FakeHttpResponse::text(308, "");
        if (received > 0) {
            answer = answer.withHeader("Range", "bytes=0-" + std::to_string(received - 1));
        }
        return answer;
    }
    return jsonAnswer(200, {{"nextExpectedRanges", {std::to_string(received) + "-"}}});
}

FakeHttpResponse FakeCloudDrive::uploadChunk(const FakeHttpRequest& request, const std::string& sessionId) {
    Session& session = _sessions.at(sessionId);
    const std::string range = request.header("Content-Range").value_or("");
    if (range == "bytes */" + std::to_string(session.size)) return sessionState(sessionId);
    if (!_switches.chunkStatuses.empty()) {
        const int status = _switches.chunkStatuses.front();
        _switches.chunkStatuses.pop_front();
        return FakeHttpResponse::text(status, "");
    }
    static const std::regex pattern("^bytes (\\d+)-(\\d+)/(\\d+)$");
    std::smatch match;
    if (!std::regex_match(range, match, pattern)) return FakeHttpResponse::text(400, "");
    const std::uint64_t first = std::stoull(match[1].str());
    if (session.size == 0) session.size = std::stoull(match[3].str());  // OneDrive learns it from the first chunk
    _bytesReceived += request.body.size();
    if (first == session.receivedSize() && !session.finished) {
        // The whole size up front: a gigabyte upload would otherwise be copied again and again.
        if (session.received.empty()) session.received.reserve(static_cast<std::size_t>(session.size));
        session.received += request.body;
    }
    if (!session.finished && session.received.size() == session.size) {
        File file;
        file.id = session.remoteId;
        file.name = session.name;
        file.bytes = std::move(session.received);
        session.received = std::string();
        session.finished = true;
        if (_kind == Kind::google) file.appProperties = session.appProperties;
        const std::string id = file.id;
        _files[id] = std::move(file);
    }
    FakeHttpResponse answer = sessionState(sessionId);
    if (!_switches.chunkDrops.empty()) {
        const int stall = _switches.chunkDrops.front();
        _switches.chunkDrops.pop_front();
        return answer.stallingAfter(0).delayed(std::chrono::milliseconds(stall));
    }
    if (!_switches.chunkDelays.empty()) {
        const int delay = _switches.chunkDelays.front();
        _switches.chunkDelays.pop_front();
        return answer.delayed(std::chrono::milliseconds(delay));
    }
    if (!_switches.reportedOffsets.empty() && session.receivedSize() < session.size) {
        const std::int64_t offset = _switches.reportedOffsets.front();
        _switches.reportedOffsets.pop_front();
        session.received.resize(static_cast<std::size_t>(offset));
        answer = sessionState(sessionId);
    }
    return answer;
}

FakeHttpResponse FakeCloudDrive::download(const std::string& id) {
    if (_switches.downloadRedirects == 0) return FakeHttpResponse::text(200, _files.at(id).bytes + _switches.extraDownloadByte);
    const std::string target = !_switches.downloadRedirectTarget.empty()
                                   ? _switches.downloadRedirectTarget
                                   : content.url("/hop/" + std::to_string(_switches.downloadRedirects - 1) + "/" + id);
    return FakeHttpResponse::text(302, "").withHeader("Location", target);
}

FakeHttpResponse FakeCloudDrive::handleContent(const FakeHttpRequest& request) {
    std::lock_guard lock(_mutex);
    if (request.header("Authorization")) ++_authorizedContent;
    static const std::regex hop("^/hop/(\\d+)/(.+)$");
    std::smatch match;
    if (std::regex_match(request.path, match, hop)) {
        const int left = std::stoi(match[1].str());
        const std::string id = match[2].str();
        if (_files.count(id) == 0) return FakeHttpResponse::text(404, "");
        if (left == 0) return FakeHttpResponse::text(200, _files.at(id).bytes + _switches.extraDownloadByte);
        return FakeHttpResponse::text(302, "").withHeader("Location", content.url("/hop/" + std::to_string(left - 1) + "/" + id));
    }
    if (!startsWith(request.path, "/upload/")) return FakeHttpResponse::text(404, "");
    const std::string sessionId = request.path.substr(8);
    if (_sessions.count(sessionId) == 0 || _switches.sessionsExpired) return FakeHttpResponse::text(404, "");
    if (_kind == Kind::google && !authorized(request)) return FakeHttpResponse::text(401, "");
    if (request.method == "GET") return sessionState(sessionId);
    if (request.method == "PUT") return uploadChunk(request, sessionId);
    return FakeHttpResponse::text(405, "");
}

}  // namespace shelvora::testing
