#pragma once

#include "core/services/interfaces/library_card_service.h"

namespace shelvora {

class SqliteDatabase;

// Library cards in local mode, over the card store (db.libraryCards()). The store takes the
// organization, the staff member and whether they may manage every list from the session, so the
// flags and user keys a caller passes only appear in the support-log lines, with ids shortened
// by diagnosticId. Failures are the store's StateErrors, passed on unchanged.
class SqliteLibraryCardService final : public LibraryCardService {
public:
    static constexpr const char* kLogSource = "SqliteLibraryCardService";

    explicit SqliteLibraryCardService(SqliteDatabase& database);

    Json archiveTemplate(const std::string& templateId) override;
    Json createCardList(const std::string& tenantId, const std::string& name, const std::string& description,
                        const std::vector<std::string>& memberIds, const std::string& createdBy) override;
    void deleteCardList(const std::string& listId, bool canManageAll, const std::string& userId) override;
    void deletePrinterCalibrationProfile(const std::string& profileId) override;
    Json getCardListDetail(const std::string& listId, bool canManageAll, const std::string& userId) override;
    std::vector<Json> getCardLists(const std::string& tenantId, bool canManageAll, const std::string& userId) override;
    std::vector<Json> getPrinterCalibrationProfiles(const std::string& tenantId, const std::string& userId) override;
    Json getSettings(const std::string& tenantId) override;
    std::vector<Json> getTemplates(const std::string& tenantId) override;
    Json refreshPreviewSampleData(const std::vector<std::string>& fields, const std::string& tenantId) override;
    Json savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                       const std::string& userId) override;
    Json saveSettings(const Json& settings, const std::string& tenantId) override;
    Json saveTemplate(const Json& cardTemplate, const std::optional<std::string>& templateId,
                      const std::string& tenantId) override;
    Json setDefaultTemplate(const std::string& templateId, const std::string& tenantId) override;

private:
    SqliteDatabase& _database;
};

}  // namespace shelvora
