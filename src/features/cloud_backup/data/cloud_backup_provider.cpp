#include "features/cloud_backup/data/cloud_backup_provider.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "core/api/http_client.h"
#include "core/services/credential_store.h"
#include "core/utils/clock.h"
#include "core/utils/text.h"
#include "core/utils/sha256_digest.h"
#include "features/cloud_backup/crypto/secure_bytes.h"
#include "features/cloud_backup/data/cloud_backup_form.h"
#include "features/cloud_backup/data/cloud_backup_token_record.h"
#include "features/cloud_backup/data/cloud_backup_url.h"
#include "features/cloud_backup/domain/cloud_backup_provider_exception.h"

namespace shelvora {
namespace {

constexpr std::chrono::milliseconds kWaitStep{50};

bool isBlank(const std::string& text) {
    return trim(text).empty();
}

bool isTenantText(const std::string& tenant) {
    if (tenant.empty()) return false;
    for (const char c : tenant) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

std::string cloudBackupRandomText() {
    SecureBytes bytes(32);
    if (RAND_bytes(bytes.data(), 32) != 1) throw std::runtime_error("The secure random source failed.");
    return base64UrlNoPadding(bytes.view());
}

CloudBackupProvider::CloudBackupProvider(CloudBackupOAuthConfiguration configuration, CloudBackupProviderKind kind,
                                         std::string scopeId, CloudBackupProviderEnvironment environment)
    : _configuration(std::move(configuration)),
      _kind(kind),
      _scopeId(std::move(scopeId)),
      _environment(std::move(environment)),
      _storagePrefix("shelvora.cloud_backup." + std::string(providerKindName(kind)) + "." + sha256Hex(_scopeId)) {
    if (_environment.store == nullptr || _environment.clock == nullptr) {
        throw std::invalid_argument("A cloud backup provider needs a credential store and a clock.");
    }
    if (!_environment.pause) {
        _environment.pause = [](std::chrono::seconds duration, CloudBackupCancellation& cancellation) {
            if (cancellation.waitFor(duration)) throw CloudBackupProviderException("cancelled");
        };
    }
}

CloudBackupProvider::~CloudBackupProvider() {
    // A refresh that outlived its callers still finishes before the provider goes away.
    if (_refreshThread.joinable()) _refreshThread.join();
}

bool CloudBackupProvider::usesBroker() const {
    return !isBlank(_configuration.brokerOrigin);
}

std::string CloudBackupProvider::configurationId() const {
    if (usesBroker()) return "broker:" + _configuration.brokerOrigin + ":" + std::string(providerKindName(_kind));
    return _configuration.clientId;
}

void CloudBackupProvider::checkReady() const {
    if (!usesBroker() && isBlank(_configuration.clientId)) throw CloudBackupProviderException("missing_configuration");
    // Codes and tokens pass through the broker's pages: never over plain http to another machine.
    if (usesBroker() && !isSecureOrLoopbackOrigin(_configuration.brokerOrigin)) {
        throw CloudBackupProviderException("invalid_configuration");
    }
    if (_kind == CloudBackupProviderKind::oneDrive && !isTenantText(_configuration.microsoftTenant)) {
        throw CloudBackupProviderException("invalid_configuration");
    }
}

std::uint64_t CloudBackupProvider::generation() const {
    std::lock_guard lock(_mutex);
    return _generation;
}

void CloudBackupProvider::forgetFolder() {
    std::lock_guard lock(_mutex);
    _folderId.reset();
}

std::optional<CloudBackupTokenRecord> CloudBackupProvider::readRecord() {
    auto text = _environment.store->read(tokensEntry());
    if (!text) return std::nullopt;
    auto record = CloudBackupTokenRecord::fromJson(*text);
    wipeString(*text);
    // A record of another broker origin or client id belongs to another configuration.
    if (record.clientId != configurationId()) return std::nullopt;
    return record;
}

void CloudBackupProvider::storeRecord(const CloudBackupTokenRecord& record, bool subjectFirst) {
    std::string text = record.toJson(subjectFirst);
    try {
        _environment.store->write(tokensEntry(), text);
    } catch (...) {
        wipeString(text);
        throw;
    }
    wipeString(text);
}

CloudBackupAccountState CloudBackupProvider::accountState() {
    CloudBackupAccountState state;
    if (!usesBroker() && isBlank(_configuration.clientId)) {
        state.status = CloudBackupConnectionStatus::missingConfiguration;
        return state;
    }
    const auto record = readRecord();
    if (!record) return state;
    state.status = record->hasValidAccessToken(_environment.clock->now()) || record->hasRefreshToken()
                       ? CloudBackupConnectionStatus::connected
                       : CloudBackupConnectionStatus::expired;
    state.accountLabel = record->accountLabel;
    state.accountSubject = record->accountSubject;
    return state;
}

void CloudBackupProvider::disconnect() {
    {
        std::lock_guard lock(_mutex);
        ++_generation;
        _folderId.reset();
    }
    _environment.store->remove(tokensEntry());
    _environment.store->remove(uploadEntry());
}

std::string CloudBackupProvider::accessToken(CloudBackupCancellation* cancel) {
    checkReady();
    if (cancel) cancel->check();
    std::shared_future<std::string> pending;
    {
        std::lock_guard lock(_mutex);
        const bool running = _refresh.valid() &&
                             _refresh.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        if (running) {
            pending = _refresh;
        } else {
            const auto record = readRecord();
            if (!record) throw CloudBackupProviderException("not_connected");
            if (record->hasValidAccessToken(_environment.clock->now())) return record->accessToken;
            if (!record->hasRefreshToken()) throw CloudBackupProviderException("reauthorization_required");
            // One refresh for every caller; it runs on by itself, so a caller that gives up
            // does not lose the new tokens.
            if (_refreshThread.joinable()) _refreshThread.join();
            std::packaged_task<std::string()> task(
                [this, record = *record, generation = _generation] { return refresh(record, generation); });
            _refresh = task.get_future().share();
            _refreshThread = std::thread(std::move(task));
            pending = _refresh;
        }
    }
    while (pending.wait_for(kWaitStep) != std::future_status::ready) {
        if (cancel && cancel->isCancelled()) throw CloudBackupProviderException("cancelled");
    }
    return pending.get();
}

std::string CloudBackupProvider::refresh(const CloudBackupTokenRecord& record, std::uint64_t startGeneration) {
    Request refreshRequest;
    refreshRequest.method = "POST";
    if (usesBroker()) {
        refreshRequest.url = _configuration.brokerOrigin + "/api/v1/auth/cloud-backup-refresh";
        refreshRequest.form = {{"provider", _kind == CloudBackupProviderKind::googleDrive ? "google" : "microsoft"},
                               {"refresh_token", *record.refreshToken}};
    } else {
        refreshRequest.url = tokenUrl();
        refreshRequest.form = {{"client_id", _configuration.clientId},
                               {"grant_type", "refresh_token"},
                               {"refresh_token", *record.refreshToken}};
    }
    const HttpResponse answer = request(refreshRequest, nullptr);
    auto next = readTokenAnswer(answer, &record, configurationId(), _kind, _environment.clock->now());
    std::lock_guard lock(_mutex);
    if (_generation != startGeneration) throw CloudBackupProviderException("cancelled");
    storeRecord(next, false);
    return next.accessToken;
}

}  // namespace shelvora
