#pragma once

#include <functional>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_canonical_transformer.h"
#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/legacy_migration/legacy_target_lookup.h"

namespace shelvora::legacy_migration {

// Turns the session's working copy into the bundle the store publishes; writes nothing to the
// store. Throws with an English sentence.
using LegacyBundleTransform = std::function<LegacyCanonicalBundle(
    const LegacyMigrationSession&, const LegacyTargetLookup&, const LegacyTransformRequest&)>;

// The full conversion pipeline as the service's transform.
inline LegacyBundleTransform canonicalLegacyTransform(LegacyCanonicalTransformer transformer) {
    return [transformer](const LegacyMigrationSession& session, const LegacyTargetLookup& target,
                         const LegacyTransformRequest& request) { return transformer.transform(session, target, request); };
}

}  // namespace shelvora::legacy_migration
