#pragma once

#include <map>
#include <set>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/interfaces/library_card_service.h"

namespace shelvora::testing {

// A card service in memory: one organization's settings map (saves merge their top-level keys, as
// the real services do), printer profiles newest first, and a record of what was asked. Other calls
// answer empty. Set a failure text to make that kind of call throw it.
class FakeLibraryCardService final : public LibraryCardService {
public:
    struct CreatedList {
        std::string tenantId;
        std::string name;
        std::vector<std::string> memberIds;
    };

    Json settings = Json::object();
    std::vector<Json> profiles;
    std::vector<CreatedList> createdLists;
    // Each saveSettings call's keys, in call order.
    std::vector<Json> settingsSaves;
    std::vector<Json> profilePayloads;
    std::vector<std::string> deletedProfileIds;
    std::optional<std::string> settingsFailure;
    std::optional<std::string> profileFailure;
    // Runs inside getSettings, before the answer: another machine changing the settings meanwhile.
    std::function<void(Json&)> onGetSettings;

    Json createCardList(const std::string& tenantId, const std::string& name, const std::string&,
                        const std::vector<std::string>& memberIds, const std::string&) override {
        createdLists.push_back({tenantId, name, memberIds});
        return Json{{"id", "list-" + std::to_string(createdLists.size())}, {"name", name}};
    }
    Json getSettings(const std::string&) override {
        if (settingsFailure) throw std::runtime_error(*settingsFailure);
        if (onGetSettings) onGetSettings(settings);
        return settings;
    }
    Json saveSettings(const Json& changes, const std::string&) override {
        if (settingsFailure) throw std::runtime_error(*settingsFailure);
        settingsSaves.push_back(changes);
        for (const auto& [key, value] : changes.items()) settings[key] = value;
        return settings;
    }
    std::vector<Json> getPrinterCalibrationProfiles(const std::string&, const std::string&) override {
        return profiles;
    }
    Json savePrinterCalibrationProfile(const Json& payload, const std::string&, const std::string&) override {
        if (profileFailure) throw std::runtime_error(*profileFailure);
        profilePayloads.push_back(payload);
        Json stored = payload;
        if (!stored.contains("id")) stored["id"] = "profile-" + std::to_string(profilePayloads.size());
        std::vector<Json> list{stored};
        for (const Json& profile : profiles) {
            if (profile.value("id", "") != stored["id"]) list.push_back(profile);
        }
        profiles = list;
        return stored;
    }
    void deletePrinterCalibrationProfile(const std::string& profileId) override {
        if (profileFailure) throw std::runtime_error(*profileFailure);
        deletedProfileIds.push_back(profileId);
    }

    // Card lists, their details by id and stored template records; a list id in failingDetails
    // throws. onGetDetail runs first inside getCardListDetail (to hold a load back).
    std::vector<Json> lists;
    std::map<std::string, Json> details;
    std::vector<Json> templates;
    std::optional<std::string> listsFailure;
    std::optional<std::string> templatesFailure;
    std::optional<std::string> deleteFailure;
    std::set<std::string> failingDetails;
    std::vector<std::string> deletedLists;
    std::function<void(const std::string&)> onGetDetail;

    // Template saves: each call's record and id; a save without an id is stored as "stored-N".
    std::vector<std::pair<Json, std::optional<std::string>>> templateSaves;
    std::vector<std::string> defaultTemplateIds;
    std::vector<std::string> archivedTemplateIds;
    std::optional<std::string> templateSaveFailure;
    std::optional<std::string> templateDefaultFailure;
    std::optional<std::string> templateArchiveFailure;
    // Off: saved records come back without an organization, as a template known only to the page.
    bool savedTemplatesHaveTenant = true;

    Json archiveTemplate(const std::string& id) override {
        if (templateArchiveFailure) throw std::runtime_error(*templateArchiveFailure);
        archivedTemplateIds.push_back(id);
        return Json{{"id", id}, {"status", "archived"}};
    }
    void deleteCardList(const std::string& listId, bool, const std::string&) override {
        if (deleteFailure) throw std::runtime_error(*deleteFailure);
        deletedLists.push_back(listId);
    }
    Json getCardListDetail(const std::string& listId, bool, const std::string&) override {
        if (onGetDetail) onGetDetail(listId);
        if (failingDetails.count(listId)) throw std::runtime_error("Library card list not found.");
        const auto found = details.find(listId);
        return found == details.end() ? Json::object() : found->second;
    }
    std::vector<Json> getCardLists(const std::string&, bool, const std::string&) override {
        if (listsFailure) throw std::runtime_error(*listsFailure);
        return lists;
    }
    std::vector<Json> getTemplates(const std::string&) override {
        if (templatesFailure) throw std::runtime_error(*templatesFailure);
        return templates;
    }
    Json refreshPreviewSampleData(const std::vector<std::string>&, const std::string&) override { return {}; }
    Json saveTemplate(const Json& record, const std::optional<std::string>& id, const std::string& tenantId) override {
        if (templateSaveFailure) throw std::runtime_error(*templateSaveFailure);
        templateSaves.emplace_back(record, id);
        Json stored = record;
        stored["id"] = id ? *id : "stored-" + std::to_string(templateSaves.size());
        stored["is_protected"] = false;
        stored["is_default"] = false;
        stored["status"] = "active";
        if (savedTemplatesHaveTenant) stored["tenant_id"] = tenantId;
        std::erase_if(templates, [&](const Json& t) { return t.value("id", "") == stored["id"]; });
        templates.insert(templates.begin(), stored);
        return stored;
    }
    Json setDefaultTemplate(const std::string& id, const std::string&) override {
        if (templateDefaultFailure) throw std::runtime_error(*templateDefaultFailure);
        defaultTemplateIds.push_back(id);
        for (Json& t : templates) {
            t["is_default"] = t.value("id", "") == id;
            if (t["is_default"]) return t;
        }
        return Json{{"id", id}, {"is_default", true}, {"is_protected", true}, {"is_starter", true}};
    }
};

}  // namespace shelvora::testing
