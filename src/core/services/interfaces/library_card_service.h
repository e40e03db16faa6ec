#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace shelvora {

// Library card lists, templates, card settings, printer calibration and the template preview's
// sample data. Records are the card store's JSON objects, passed through unchanged. Failures are
// thrown. `canManageAll` and `userId` decide which lists the local store shows or deletes; the
// cloud leaves that to the server's rule for the signed-in user.
class LibraryCardService {
public:
    using Json = nlohmann::ordered_json;

    virtual ~LibraryCardService() = default;

    virtual Json archiveTemplate(const std::string& templateId) = 0;
    // `createdBy` is the current user key.
    virtual Json createCardList(const std::string& tenantId, const std::string& name, const std::string& description,
                                const std::vector<std::string>& memberIds, const std::string& createdBy) = 0;
    virtual void deleteCardList(const std::string& listId, bool canManageAll, const std::string& userId) = 0;
    virtual void deletePrinterCalibrationProfile(const std::string& profileId) = 0;
    // The list detail with every member under "members".
    virtual Json getCardListDetail(const std::string& listId, bool canManageAll, const std::string& userId) = 0;
    virtual std::vector<Json> getCardLists(const std::string& tenantId, bool canManageAll,
                                           const std::string& userId) = 0;
    virtual std::vector<Json> getPrinterCalibrationProfiles(const std::string& tenantId, const std::string& userId) = 0;
    virtual Json getSettings(const std::string& tenantId) = 0;
    virtual std::vector<Json> getTemplates(const std::string& tenantId) = 0;
    // `fields` are the data-field keys the templates show.
    virtual Json refreshPreviewSampleData(const std::vector<std::string>& fields, const std::string& tenantId) = 0;
    virtual Json savePrinterCalibrationProfile(const Json& profile, const std::string& tenantId,
                                               const std::string& userId) = 0;
    // `settings` holds only the settings to change.
    virtual Json saveSettings(const Json& settings, const std::string& tenantId) = 0;
    // An id (the organization's own template) updates it; none creates a new template.
    virtual Json saveTemplate(const Json& cardTemplate, const std::optional<std::string>& templateId,
                              const std::string& tenantId) = 0;
    virtual Json setDefaultTemplate(const std::string& templateId, const std::string& tenantId) = 0;
};

}  // namespace shelvora
