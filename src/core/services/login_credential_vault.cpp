#include "core/services/login_credential_vault.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/utils/base64.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

// Trimmed and lower-cased in full Unicode, so "ÉLISE" and "élise" are the same user.
std::string normalize(std::string_view text) {
    return toLowerUnicode(trim(text));
}

std::string base64UrlEncode(std::string_view bytes) {
    std::string out = base64Encode(bytes);
    std::replace(out.begin(), out.end(), '+', '-');
    std::replace(out.begin(), out.end(), '/', '_');
    return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
    std::string standard(text);
    for (char& c : standard) {
        if (c == '+' || c == '/') return std::nullopt;
        if (c == '-') c = '+';
        if (c == '_') c = '/';
    }
    return base64Decode(standard);
}

// True when the key's payload decodes to an object whose mode is exactly "local"; a payload that
// does not decode is not ours to judge and is left alone.
bool isLocalModeKey(std::string_view key) {
    auto bytes = base64UrlDecode(key.substr(LoginCredentialVault::kPasswordKeyPrefix.size()));
    if (!bytes) return false;
    // The JSON parser also rejects bytes that are not UTF-8.
    const auto payload = nlohmann::json::parse(*bytes, nullptr, false);
    if (!payload.is_object()) return false;
    auto mode = payload.find("mode");
    return mode != payload.end() && mode->is_string() && mode->get<std::string>() == "local";
}

}  // namespace

LoginCredentialVault::LoginCredentialVault(CredentialStore& store)
    : LoginCredentialVault(store, systemClock()) {}

LoginCredentialVault::LoginCredentialVault(CredentialStore& store, const Clock& clock)
    : _store(store), _clock(clock) {}

bool LoginCredentialVault::isAvailable() const { return _store.isSecureStore(); }

std::string LoginCredentialVault::passwordKey(std::string_view mode, std::string_view scope,
                                              std::string_view userId) {
    nlohmann::ordered_json payload;
    payload["mode"] = normalize(mode);
    payload["scope"] = normalize(scope);
    payload["user"] = normalize(userId);
    return std::string(kPasswordKeyPrefix) + base64UrlEncode(payload.dump());
}

void LoginCredentialVault::save(std::string_view mode, std::string_view password,
                                std::string_view scope, std::string_view userId) {
    // Never fall back to the plain key file for passwords.
    if (!isAvailable()) return;
    if (normalize(userId).empty() || password.empty()) return;
    const std::string key = passwordKey(mode, scope, userId);
    {
        // Listed before it is written, so a failed write never leaves an entry that a later
        // clearLocalCredentials cannot find.
        std::lock_guard lock(_indexMutex);
        auto keys = readIndex();
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
            writeIndex(keys);
        }
    }
    _store.write(key, std::string(password));
    _store.write(key + std::string(kSavedAtSuffix), formatUtcIsoTime(_clock.now()));
}

std::optional<RememberedLoginCredential> LoginCredentialVault::read(std::string_view mode,
                                                                    std::string_view scope,
                                                                    std::string_view userId) {
    if (!isAvailable()) return std::nullopt;
    std::string user = normalize(userId);
    if (user.empty()) return std::nullopt;
    auto password = _store.read(passwordKey(mode, scope, userId));
    if (!password || password->empty()) return std::nullopt;
    return RememberedLoginCredential{std::move(user), std::move(*password)};
}

void LoginCredentialVault::remove(std::string_view mode, std::string_view scope,
                                  std::string_view userId) {
    if (!isAvailable()) return;
    if (normalize(userId).empty()) return;
    const std::string key = passwordKey(mode, scope, userId);
    _store.remove(key);
    _store.remove(key + std::string(kSavedAtSuffix));
    std::lock_guard lock(_indexMutex);
    auto keys = readIndex();
    const auto kept = std::remove(keys.begin(), keys.end(), key);
    if (kept != keys.end()) {
        keys.erase(kept, keys.end());
        writeIndex(keys);
    }
}

void LoginCredentialVault::clearLocalCredentials() {
    if (!isAvailable()) return;
    std::lock_guard lock(_indexMutex);
    const auto keys = readIndex();
    std::vector<std::string> remaining;
    for (const std::string& key : keys) {
        // Only the vault's own password keys; anything else in the list is left as it is.
        if (startsWith(key, kPasswordKeyPrefix) && !endsWith(key, kSavedAtSuffix) &&
            isLocalModeKey(key)) {
            _store.remove(key);
            _store.remove(key + std::string(kSavedAtSuffix));
            continue;
        }
        remaining.push_back(key);
    }
    // Written only at the end: after a failure part-way the list still names every entry left.
    if (remaining.size() != keys.size()) writeIndex(remaining);
}

std::vector<std::string> LoginCredentialVault::readIndex() {
    std::vector<std::string> keys;
    auto stored = _store.read(std::string(kIndexKey));
    if (!stored) return keys;
    // An unreadable list is started afresh rather than blocking every later save.
    const auto list = nlohmann::json::parse(*stored, nullptr, false);
    if (!list.is_array()) return keys;
    for (const auto& item : list) {
        if (item.is_string()) keys.push_back(item.get<std::string>());
    }
    return keys;
}

void LoginCredentialVault::writeIndex(const std::vector<std::string>& keys) {
    if (keys.empty()) {
        _store.remove(std::string(kIndexKey));
        return;
    }
    _store.write(std::string(kIndexKey), nlohmann::ordered_json(keys).dump());
}

}  // namespace shelvora
