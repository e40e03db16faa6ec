#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "features/collection_manager/data/catalog_discovery/catalog_discovery_provider.h"
#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"
#include "support/fake_http_server.h"

namespace shelvora::testing {

// Every service address on one loopback server, with short limits and a small body cap.
inline CatalogDiscoverySettings discoverySettingsFor(const FakeHttpServer& server) {
    CatalogDiscoverySettings settings;
    settings.openLibraryUrl = server.url();
    settings.openLibraryCoversUrl = server.url("/covers");
    settings.libraryOfCongressUrl = server.url();
    settings.crossrefUrl = server.url();
    settings.openAlexUrl = server.url();
    settings.contactEmail = "catalogue@example.org";
    settings.centralTimeout = std::chrono::milliseconds(300);
    settings.libraryServiceTimeout = std::chrono::milliseconds(3000);
    settings.scholarlyServiceTimeout = std::chrono::milliseconds(3000);
    settings.maxBodyBytes = 64 * 1024;
    return settings;
}

// A provider that answers from the test's script, or throws its failure.
class ScriptedProvider : public CatalogDiscoveryProvider {
public:
    explicit ScriptedProvider(std::string name) : _name(std::move(name)) {}

    std::optional<CatalogDiscoveryRecord> isbnRecord;
    std::vector<CatalogDiscoveryRecord> listRecords;
    std::optional<std::string> failure;
    mutable int calls = 0;

    std::string name() const override { return _name; }
    std::optional<CatalogDiscoveryRecord> searchByIsbn(const CatalogIsbn&) const override {
        answer();
        return isbnRecord;
    }
    std::vector<CatalogDiscoveryRecord> searchByTitle(const std::string&) const override {
        answer();
        return listRecords;
    }

private:
    void answer() const {
        ++calls;
        if (failure) throw std::runtime_error(*failure);
    }
    std::string _name;
};

inline CatalogDiscoveryRecord recordOf(std::string provider, std::string title, int confidence = 90) {
    CatalogDiscoveryRecord record;
    record.provider = std::move(provider);
    record.title = std::move(title);
    record.confidence = confidence;
    return record;
}

}  // namespace shelvora::testing
