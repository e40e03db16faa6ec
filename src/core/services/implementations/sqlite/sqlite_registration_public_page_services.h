#pragma once

#include "core/services/interfaces/pending_registration_service.h"
#include "core/services/interfaces/public_page_service.h"

namespace shelvora {

class SqliteDatabase;

// Member self-registration exists only with the cloud service: local mode answers registration
// switched off and no registrations, with the organization's member types and libraries for the
// page to show. Nothing is stored, approved or rejected.
class SqlitePendingRegistrationService final : public PendingRegistrationService {
public:
    explicit SqlitePendingRegistrationService(SqliteDatabase& database);

    PendingRegistrationListResult getPendingRegistrations(const std::string& search,
                                                          const std::string& tenantId) override;
    void approve(const std::string& registrationId, const nlohmann::ordered_json& approval) override;
    void reject(const std::string& registrationId, const std::string& reason) override;
    nlohmann::ordered_json getSettings(const std::string& tenantId) override;
    nlohmann::ordered_json saveSettings(const nlohmann::ordered_json& settings, const std::string& tenantId) override;

    // "allow_public_registration" false and an empty public message, normalized.
    static nlohmann::ordered_json localSettings();

private:
    SqliteDatabase& _database;
};

// The public page exists only with the cloud service: every call is refused with kMessage.
class SqlitePublicPageService final : public PublicPageService {
public:
    static constexpr const char* kMessage = "Public Page is available with Cloud setup.";

    nlohmann::ordered_json load(const std::string& tenantId) override;
    nlohmann::ordered_json saveDraft(const std::string& tenantId, const nlohmann::ordered_json& content) override;
    nlohmann::ordered_json publish(const std::string& tenantId, const nlohmann::ordered_json& content) override;
};

}  // namespace shelvora
