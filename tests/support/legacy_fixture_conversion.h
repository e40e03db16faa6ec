#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_target_lookup.h"

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::testing {

// The bundle the converters make of a legacy file for the organization and library: member types
// and plans, members, the catalogue and the loans, with the run row, as the transformation hands
// them to the store. Tests of the publication use it in place of the full transformation.
struct LegacyFixtureConversion {
    std::string tenantId = "org-1";
    std::string libraryId = "L1";
    std::string actingUserId = "admin-uuid";
    std::string timestamp = "2026-12-19T04:00:00.000Z";
    std::string zone = "UTC";
    std::string today = "2026-12-19";
    // When set, long lists move to a spool in this folder, as in a real conversion.
    std::filesystem::path spoolDirectory;
    std::size_t spoolRowsInMemory = 4096;
};

legacy_migration::LegacyCanonicalBundle convertLegacyFixture(sqlite::Connection& legacy,
                                                             const legacy_migration::LegacyMigrationSession& session,
                                                             const legacy_migration::LegacyTargetLookup& target,
                                                             const LegacyFixtureConversion& options = {});

}  // namespace shelvora::testing
