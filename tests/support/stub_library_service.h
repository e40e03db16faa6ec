#pragma once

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
    std::vector<std::pair<std::string, std::optional<std::string>>> libraryRequests;  // tenant, user

    bool failTenants = false;

    std::vector<Tenant> getTenants() override {
        if (failTenants) throw std::runtime_error("Database error: organizations unavailable");
        return tenants;
    }
    std::vector<Library> getLibraries(const std::string& tenantId, const std::optional<std::string>& userId,
                                      const std::optional<std::string>&) override {
        libraryRequests.emplace_back(tenantId, userId);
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
    std::optional<OrganizationSettings> organizationSettings;  // answered by getOrganizationSettings
    std::optional<OrganizationSettings> getOrganizationSettings(const std::optional<std::string>&) override {
        return organizationSettings;
    }
    OrganizationSettings updateOrganizationSettings(const OrganizationSettings&,
                                                    const std::optional<std::string>&) override {
        throw std::logic_error("not used");
    }
    SubdomainCheckResult checkSubdomain(const std::string&, const std::optional<std::string>&) override {
        throw std::logic_error("not used");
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
};

}  // namespace shelvora::testing
