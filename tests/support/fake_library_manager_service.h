#pragma once

#include <QApplication>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/services/interfaces/library_service.h"
#include "features/libraries/presentation/library_form_dialog.h"
#include "support/worker_gate.h"

namespace shelvora::testing {

// A library service over a list in memory: loads can be held at a gate or answered by the next
// list in `loadAnswers`; saves and deletions are recorded, and refused while a failure is set.
class FakeLibraryManagerService final : public LibraryService {
public:
    std::mutex mutex;
    std::vector<Tenant> tenants{{"local-organization", "Riverside Trust", std::nullopt}};
    std::vector<Library> libraries;
    // Answers of the next loads, in order, before `libraries`.
    std::vector<std::vector<Library>> loadAnswers;
    std::vector<std::optional<std::string>> mainDescriptions;
    bool failLoads = false;
    std::optional<std::string> saveFailure;
    std::optional<std::string> deleteFailure;
    struct Save {
        std::string tenantId;
        std::string libraryId;  // empty for a create
        std::string name;
        std::string description;
        nlohmann::ordered_json profile;
        std::optional<std::string> imagePath;
        bool removeImage = false;
    };
    std::vector<Save> saves;
    std::vector<std::string> deleted;
    std::atomic<int> libraryLoads{0};
    // The next library load waits at loadGate before it answers.
    std::atomic<bool> holdNextLoad{false};
    Gate loadGate;
    Gate deleteGate;

    std::vector<Tenant> getTenants() override {
        std::lock_guard lock(mutex);
        return tenants;
    }
    std::vector<Library> getLibraries(const std::string&, const std::optional<std::string>&,
                                      const std::optional<std::string>& mainDescription) override {
        std::vector<Library> answer;
        {
            std::lock_guard lock(mutex);
            mainDescriptions.push_back(mainDescription);
            if (failLoads) throw std::runtime_error("Database error: disk I/O");
            if (!loadAnswers.empty()) {
                answer = loadAnswers.front();
                loadAnswers.erase(loadAnswers.begin());
            } else {
                answer = libraries;
            }
        }
        ++libraryLoads;
        if (holdNextLoad.exchange(false)) loadGate.pass();
        return answer;
    }
    Library createLibrary(const std::string& tenantId, const std::string& name, const std::string& description,
                          const nlohmann::ordered_json& profile, const std::optional<std::string>& imagePath) override {
        std::lock_guard lock(mutex);
        saves.push_back({tenantId, "", name, description, profile, imagePath, false});
        if (saveFailure) throw std::runtime_error(*saveFailure);
        Library library = Library::fromJson(profile);
        library.id = "new-" + std::to_string(saves.size());
        library.tenantId = tenantId;
        library.name = name;
        library.description = description;
        library.createdAt = "2030-01-01T00:00:00.000Z";
        library.canDelete = true;
        return library;
    }
    Library updateLibrary(const std::string& tenantId, const std::string& libraryId, const std::string& name,
                          const std::string& description, const nlohmann::ordered_json& profile,
                          const std::optional<std::string>& imagePath, bool removeImage) override {
        std::lock_guard lock(mutex);
        saves.push_back({tenantId, libraryId, name, description, profile, imagePath, removeImage});
        if (saveFailure) throw std::runtime_error(*saveFailure);
        Library library = Library::fromJson(profile);
        for (const auto& stored : libraries) {
            if (stored.id == libraryId) library = stored;
        }
        library.name = name;
        library.description = description;
        return library;
    }
    void deleteLibrary(const std::string& libraryId) override {
        deleteGate.pass();
        std::lock_guard lock(mutex);
        if (deleteFailure) throw std::runtime_error(*deleteFailure);
        deleted.push_back(libraryId);
    }
    std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>&) override {
        return std::nullopt;
    }
    OrganizationSettings updateOrganizationSettings(const OrganizationSettings& settings,
                                                    const std::optional<std::string>&) override {
        return settings;
    }
    SubdomainCheckResult checkSubdomain(const std::string&, const std::optional<std::string>&) override {
        throw std::logic_error("not used");
    }
    LibraryDnaProfile getLibraryDna(const std::string&) override { return LibraryDnaProfile::defaultProfile(); }
    LibraryDnaProfile saveLibraryDna(const std::string&, const nlohmann::ordered_json&, long long,
                                     const std::string&) override {
        throw std::logic_error("not used");
    }
};

inline Library managerLibrary(std::string id, std::string name, std::optional<std::string> createdAt = {},
                              bool isMain = false) {
    Library library;
    library.id = std::move(id);
    library.tenantId = "local-organization";
    library.name = std::move(name);
    library.createdAt = std::move(createdAt);
    library.isMain = isMain;
    library.canDelete = !isMain;
    return library;
}

// The open library form, if any.
inline LibraryFormDialog* openLibraryForm() {
    return qobject_cast<LibraryFormDialog*>(QApplication::activeModalWidget());
}

}  // namespace shelvora::testing
