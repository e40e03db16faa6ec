#pragma once

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::legacy_migration {

// The transformation of a legacy working copy. For the remap it reads the legacy values of
// migrated records again, one call at a time: each call opens the working copy read-only and
// closes it at the end (LegacyRemapSourceReader keeps one open across calls).
class LegacyCanonicalTransformer {
public:
    // Refuses with std::invalid_argument "invalid_source_batch" a session that cannot be migrated
    // or more than 250 requests.
    Json readRemapSourceBatch(const Json& requests, const LegacyMigrationSession& session) const;
    Json readRemapSourceFieldLabels(const LegacyMigrationSession& session) const;
};

}  // namespace shelvora::legacy_migration
