#include "features/collection_manager/data/collection_repository_backend.h"

#include "core/database/sqlite/local_tenant_resolver.h"
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/tenant_normalization.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

bool backendIsCloud(const CollectionRepositoryBackend& backend) {
    return backend.mode && backend.mode() == AppMode::Cloud;
}

std::string configuredOrganization(const CollectionRepositoryBackend& backend) {
    return trim(backend.tenantId ? backend.tenantId().value_or("") : "");
}

}  // namespace

std::string collectionRepositoryOrganizationId(const CollectionRepositoryBackend& backend) {
    if (!backendIsCloud(backend)) return std::string(kLocalOrganizationId);
    const std::string tenant = configuredOrganization(backend);
    if (tenant.empty()) throw refusalError(RefusalCode::cloud_organization_not_selected);
    return tenant;
}

void normalizeLocalCollectionTenant(const CollectionRepositoryBackend& backend) {
    if (backendIsCloud(backend)) return;
    const std::string configured = configuredOrganization(backend);
    if (configured.empty() || configured == kLocalOrganizationId) return;
    backend.localDatabase().collectionItems().tenantNormalization().normalizeCollectionItemTenant(
        std::string(kLocalOrganizationId), configured);
}

}  // namespace shelvora
