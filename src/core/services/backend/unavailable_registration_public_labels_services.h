#pragma once

#include <string>

#include "core/errors/errors.h"
#include "core/services/interfaces/pending_registration_service.h"
#include "core/services/interfaces/public_page_service.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

// The local pending registration and public page services until they are built:
// every operation refuses with a plain sentence, so a screen shows why instead of failing silently.
// (There is no local member service request service at all: local mode leaves that slot empty.)
inline constexpr const char* kPublicSideLocalUnavailable = "This action is not available in local mode yet.";

class UnavailablePendingRegistrationService final : public PendingRegistrationService {
public:
    PendingRegistrationListResult getPendingRegistrations(const std::string&, const std::string&) override { refuse(); }
    void approve(const std::string&, const nlohmann::ordered_json&) override { refuse(); }
    void reject(const std::string&, const std::string&) override { refuse(); }
    nlohmann::ordered_json getSettings(const std::string&) override { refuse(); }
    nlohmann::ordered_json saveSettings(const nlohmann::ordered_json&, const std::string&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

class UnavailablePublicPageService final : public PublicPageService {
public:
    nlohmann::ordered_json load(const std::string&) override { refuse(); }
    nlohmann::ordered_json saveDraft(const std::string&, const nlohmann::ordered_json&) override { refuse(); }
    nlohmann::ordered_json publish(const std::string&, const nlohmann::ordered_json&) override { refuse(); }

private:
    [[noreturn]] static void refuse() { throw refusalError(RefusalCode::local_mode_unavailable); }
};

}  // namespace shelvora
