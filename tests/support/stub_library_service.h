#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/services/interfaces/library_service.h"

namespace shelvora::testing {

// A library service answering fixed organizations and libraries; everything else refuses.
class StubLibraryService final : public LibraryService {
public:
    std::vector<Tenant> tenants;
    std::vector<Library> libraries;
    using LibraryRequest = std::pair<std::string, std::optional<std::string>>;  // tenant, user
    // A screen and each page's header load their organization on workers of their own, so the
    // libraries can be asked for from several threads at once.
    std::vector<LibraryRequest> libraryRequests() const {
        std::lock_guard lock(_requestsMutex);
        return _libraryRequests;
    }

    bool failTenants = false;

    std::vector<Tenant> getTenants() override {
        if (failTenants) throw std::runtime_error("Database error: organizations unavailable");
        return tenants;
    }
    std::vector<Library> getLibraries(const std::string& tenantId, const std::optional<std::string>& userId,
                                      const std::optional<std::string>&) override {
        {
            std::lock_guard lock(_requestsMutex);
            _libraryRequests.emplace_back(tenantId, userId);
        }
        return libraries;
    }
    Library createLibrary(const std::string&, const std::string&, const std::string&, const nlohmann::ordered_json&,
                          const std::optional<std::string>&) override {
        throw std::logic_error("not used");
    }
    Library updateLibrary(const std::string&, const std::string&, const std::string&, const std::string&,
                          const nlohmann::ordered_json&, const std::optional<std::string>&, bool) override {
        throw std::logic_error("not used");
    }
    void deleteLibrary(const std::string&) override { throw std::logic_error("not used"); }
    // Organization settings: `organizationSettings` answers reads (failSettings refuses them);
    // updates are recorded and answered with the record (or refused with updateFailure);
    // Library ID checks are recorded and answered by subdomainAnswer.
    std::optional<OrganizationSettings> organizationSettings;
    bool failSettings = false;
    std::optional<std::string> updateFailure;
    std::vector<std::pair<OrganizationSettings, std::optional<std::string>>> settingsUpdates;
    std::function<SubdomainCheckResult(const std::string&)> subdomainAnswer;
    std::vector<std::string> subdomainRequests;
    std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>&) override {
        if (failSettings) throw std::runtime_error("Database error: settings unavailable");
        return organizationSettings;
    }
    OrganizationSettings updateOrganizationSettings(const OrganizationSettings& settings,
                                                    const std::optional<std::string>& logoPath) override {
        settingsUpdates.emplace_back(settings, logoPath);
        if (updateFailure) throw std::runtime_error(*updateFailure);
        organizationSettings = settings;
        return settings;
    }
    SubdomainCheckResult checkSubdomain(const std::string& subdomain, const std::optional<std::string>&) override {
        subdomainRequests.push_back(subdomain);
        if (!subdomainAnswer) throw std::runtime_error("no answer");
        return subdomainAnswer(subdomain);
    }
    // The library profile: `dna` answers reads; saves are recorded and stored unless failSave.
    LibraryDnaProfile dna;
    struct DnaSave {
        std::string tenantId;
        nlohmann::ordered_json answers;
        long long step = 0;
        std::string status;
    };
    std::vector<DnaSave> dnaSaves;
    bool failSave = false;

    LibraryDnaProfile getLibraryDna(const std::string&) override { return dna; }
    LibraryDnaProfile saveLibraryDna(const std::string& tenantId, const nlohmann::ordered_json& answers, long long step,
                                     const std::string& status) override {
        dnaSaves.push_back({tenantId, answers, step, status});
        if (failSave) throw std::runtime_error("Unable to save library setup.");
        dna.status = status;
        dna.currentStep = step;
        dna.answers = answers;
        return dna;
    }

private:
    mutable std::mutex _requestsMutex;
    std::vector<LibraryRequest> _libraryRequests;
};

}  // namespace shelvora::testing
