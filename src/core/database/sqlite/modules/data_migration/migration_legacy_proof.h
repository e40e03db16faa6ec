#pragma once

#include "core/database/sqlite/modules/data_migration/migration_merge.h"

namespace shelvora::data_migration {

// Merges a provenance row of an earlier conversion from a previous library program
// ("legacy_migration_runs", "legacy_migration_mappings") only after proving it: the run finished
// over a well-formed source fingerprint, and every mapping's ids are the ones that conversion
// gives its records and point at records this run mapped inside the organization.
MergeOutcome mergeLegacyProof(MergeContext& context, const Json& record);

}  // namespace shelvora::data_migration
