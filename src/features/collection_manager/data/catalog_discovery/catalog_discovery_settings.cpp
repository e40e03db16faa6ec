#include "features/collection_manager/data/catalog_discovery/catalog_discovery_settings.h"

#include "core/config/env.h"

namespace shelvora {

CatalogDiscoverySettings CatalogDiscoverySettings::fromEnvironment() {
    CatalogDiscoverySettings settings;
    auto override = [](std::string& target, const char* name) {
        if (auto value = env::setting(name)) target = *value;
    };
    override(settings.openLibraryUrl, kOpenLibraryUrlSetting);
    override(settings.openLibraryCoversUrl, kOpenLibraryCoversUrlSetting);
    override(settings.libraryOfCongressUrl, kLibraryOfCongressUrlSetting);
    override(settings.crossrefUrl, kCrossrefUrlSetting);
    override(settings.openAlexUrl, kOpenAlexUrlSetting);
    settings.contactEmail = env::setting(kContactEmailSetting);
    return settings;
}

}  // namespace shelvora
