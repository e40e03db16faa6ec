#include <nlohmann/json.hpp>

#include "core/api/http_client.h"
#include "core/services/credential_store.h"
#include "core/utils/clock.h"
#include "core/utils/text.h"
#include "core/utils/sha256_digest.h"
#include "features/cloud_backup/crypto/secure_bytes.h"
#include "features/cloud_backup/data/cloud_backup_busy_flag.h"
#include "features/cloud_backup/data/cloud_backup_form.h"
#include "features/cloud_backup/data/cloud_backup_json.h"
#include "features/cloud_backup/data/cloud_backup_provider.h"
#include "features/cloud_backup/data/cloud_backup_token_record.h"
#include "features/cloud_backup/data/loopback_callback_listener.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

// Signing in to a drive: the browser step with a loopback redirect and PKCE, the code exchange
// and the account identity.
namespace shelvora {
namespace {

constexpr char kGoogleScope[] = "openid email profile https://www.googleapis.com/auth/drive.appdata";
constexpr char kMicrosoftScope[] = "openid email profile Files.ReadWrite.AppFolder offline_access";

std::optional<std::string> nonBlankText(const nlohmann::ordered_json& body, const char* name) {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

std::string CloudBackupProvider::tokenUrl() const {
    if (_kind == CloudBackupProviderKind::googleDrive) return _environment.endpoints.googleTokenUrl;
    return _environment.endpoints.microsoftLoginOrigin + "/" + _configuration.microsoftTenant + "/oauth2/v2.0/token";
}

std::string CloudBackupProvider::authorizationUrl(const std::string& redirectUri, const std::string& state,
                                                  const std::string& challenge) const {
    const bool google = _kind == CloudBackupProviderKind::googleDrive;
    if (usesBroker()) {
        return HttpClient::withQuery(_configuration.brokerOrigin + "/auth/" + (google ? "google" : "microsoft"),
                                     {{"context", "cloud_backup"},
                                      {"return_url", redirectUri},
                                      {"state", state},
                                      {"code_challenge", challenge}});
    }
    std::vector<std::pair<std::string, std::string>> query = {
        {"client_id", _configuration.clientId},
        {"redirect_uri", redirectUri},
        {"response_type", "code"},
        {"scope", google ? kGoogleScope : kMicrosoftScope},
        {"state", state},
        {"code_challenge", challenge},
        {"code_challenge_method", "S256"},
    };
    if (google) {
        query.emplace_back("access_type", "offline");
        query.emplace_back("prompt", "consent");
        return HttpClient::withQuery(_environment.endpoints.googleAuthorizationUrl, query);
    }
    query.emplace_back("prompt", "select_account");
    return HttpClient::withQuery(
        _environment.endpoints.microsoftLoginOrigin + "/" + _configuration.microsoftTenant + "/oauth2/v2.0/authorize",
        query);
}

CloudBackupTokenRecord CloudBackupProvider::exchangeCode(const std::string& code, const std::string& verifier,
                                                         const std::string& redirectUri,
                                                         CloudBackupCancellation& cancellation) {
    Request exchange;
    exchange.method = "POST";
    if (usesBroker()) {
        exchange.url = _configuration.brokerOrigin + "/api/v1/auth/cloud-backup-token";
        exchange.form = {{"provider", _kind == CloudBackupProviderKind::googleDrive ? "google" : "microsoft"},
                         {"code", code},
                         {"code_verifier", verifier}};
    } else {
        exchange.url = tokenUrl();
        exchange.form = {{"client_id", _configuration.clientId},
                         {"grant_type", "authorization_code"},
                         {"code", code},
                         {"redirect_uri", redirectUri},
                         {"code_verifier", verifier}};
    }
    HttpResponse answer = request(exchange, &cancellation);
    auto record = readTokenAnswer(answer, nullptr, configurationId(), _kind, _environment.clock->now());
    establishIdentity(record, answer.body, cancellation);
    wipeString(answer.body);
    return record;
}

void CloudBackupProvider::establishIdentity(CloudBackupTokenRecord& record, const std::string& tokenAnswer,
                                            CloudBackupCancellation& cancellation) {
    std::optional<std::string> subject;
    std::optional<std::string> label;
    if (usesBroker()) {
        const auto body = parseJsonObject(tokenAnswer);
        subject = nonBlankText(body, "account_subject");
        label = nonBlankText(body, "account_label");
    } else {
        Request userinfo;
        userinfo.url = _kind == CloudBackupProviderKind::googleDrive
                           ? _environment.endpoints.googleUserinfoUrl
                           : _environment.endpoints.microsoftGraphOrigin + "/oidc/userinfo";
        userinfo.headers = {{"Authorization", "Bearer " + record.accessToken}};
        HttpResponse answer = request(userinfo, &cancellation);
        for (auto& header : userinfo.headers) wipeString(header.second);
        requireSuccess(answer);
        const auto body = parseJsonObject(answer.body);
        subject = nonBlankText(body, "sub");
        label = nonBlankText(body, "email");
        if (!label) label = nonBlankText(body, "name");
    }
    if (!subject || subject->empty() || !label || trim(*label).empty()) {
        throw CloudBackupProviderException("account_identity_unavailable");
    }
    record.accountSubject = *subject;
    record.accountLabel = trim(*label);
}

CloudBackupAccountState CloudBackupProvider::connect(CloudBackupCancellation& cancellation) {
    checkReady();
    cancellation.check();
    CloudBackupBusyFlag busy(_mutex, _connecting);
    const std::uint64_t startGeneration = generation();

    std::string state = cloudBackupRandomText();
    std::string verifier = cloudBackupRandomText();
    const std::string challenge = base64UrlNoPadding(sha256Bytes(verifier));

    LoopbackCallbackListener listener(state, _configuration.callbackMessage);
    const std::string host = _kind == CloudBackupProviderKind::googleDrive ? "127.0.0.1" : "localhost";
    const std::string redirectUri = "http://" + host + ":" + std::to_string(listener.port()) + "/oauth2/callback";

    if (!_environment.openBrowser || !_environment.openBrowser(authorizationUrl(redirectUri, state, challenge))) {
        throw CloudBackupProviderException("browser_unavailable");
    }
    auto code = listener.waitForCode(_environment.authorizationTimeout, cancellation);
    listener.close();
    if (!code) throw CloudBackupProviderException("authorization_timeout");
    if (code->empty()) throw CloudBackupProviderException("authorization_denied");

    auto record = exchangeCode(*code, verifier, redirectUri, cancellation);
    wipeString(*code);
    wipeString(verifier);
    cancellation.check();
    {
        std::lock_guard lock(_mutex);
        if (_generation != startGeneration) throw CloudBackupProviderException("cancelled");
        _folderId.reset();
    }
    _environment.store->remove(uploadEntry());
    storeRecord(record, true);
    wipeString(record.accessToken);
    if (record.refreshToken) wipeString(*record.refreshToken);
    return accountState();
}

}  // namespace shelvora
