#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_canonical_bundle.h"
#include "core/database/legacy_migration/legacy_target_probes.h"

namespace shelvora::legacy_migration {

// What one conversion read besides the working copy and the organization's answers to its
// questions: two conversions with equal inputs and equal answers make the same rows, but for the
// moment stamped on them (same UTC day and same organization's day).
struct LegacyConversionInputs {
    std::string runId;
    std::string sourceFingerprint;
    std::string workingCopyPath;
    // The analysis as the conversion saw it (its counts, findings and settings).
    std::string session;
    std::string tenantId;
    std::string libraryId;
    std::string actorId;
    std::vector<std::string> areas;
    // Each selected image archive's area, path and SHA-256.
    std::vector<std::string> archives;
    std::string targetState;
    std::string utcDay;
    std::string organizationDay;

    bool operator==(const LegacyConversionInputs&) const = default;
};

// A preview's converted rows kept, spooled in its working folder, for the migration that follows.
struct LegacyPreparedBundle {
    LegacyConversionInputs inputs;
    LegacyTargetProbes probes;
    LegacyCanonicalBundle bundle;
};

// The one prepared bundle of the process, if any. Its spool files go with it: when it is replaced,
// dropped, or taken and let go. Nothing is kept across a restart (the working folders are removed
// at start-up).
namespace legacy_prepared_bundles {
void keep(std::unique_ptr<LegacyPreparedBundle> prepared);
// The run's bundle, leaving none behind; another run's stays.
std::unique_ptr<LegacyPreparedBundle> take(const std::string& runId);
// Lets the run's bundle go, if it is the one kept.
void drop(const std::string& runId);
void dropAll();
}  // namespace legacy_prepared_bundles

}  // namespace shelvora::legacy_migration
