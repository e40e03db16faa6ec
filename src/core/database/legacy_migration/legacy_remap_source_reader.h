#pragma once

#include <memory>
#include <string>

#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::legacy_migration {

class LegacyCollectionCategories;

// Reads the legacy values of migrated records again for the remap: one remap source record per
// migration mapping, with the values the remap may propose, the column each came from, a
// size-limited copy of the raw row and a review reason where the row cannot be used. It holds one
// read-only connection to the working copy and the item field definitions and sub-categories,
// read once when it opens, until it is closed or destroyed.
class LegacyRemapSourceReader {
public:
    static constexpr std::size_t kMaxBatch = 250;
    static constexpr std::size_t kRawTextBudgetBytes = 8192;

    // Refuses (std::invalid_argument "invalid_source_batch") a session that cannot be migrated.
    // Loan and event dates are read as the circulation store keeps them: days on the wall clock of
    // the organization's zone (`zoneId`, an IANA name; unknown is UTC).
    explicit LegacyRemapSourceReader(const LegacyMigrationSession& session, std::string zoneId = "UTC");
    ~LegacyRemapSourceReader();
    LegacyRemapSourceReader(const LegacyRemapSourceReader&) = delete;
    LegacyRemapSourceReader& operator=(const LegacyRemapSourceReader&) = delete;

    // One record per request, in request order. More than 250 requests are refused with
    // std::invalid_argument "invalid_source_batch"; row problems become review reasons.
    Json readRemapSourceBatch(const Json& requests);
    // Legacy table to "addInfo<n>" column to its label (several labels joined with " / ").
    Json readRemapSourceFieldLabels();

    // The category name a legacy item column would give (its value, resolved as a sub-category).
    std::string resolveColumn(const Json& row, const std::string& column) const;

    void close();

    // Refuses before anything is opened: a session that cannot be migrated or over 250 requests.
    static void checkBatch(const Json& requests, const LegacyMigrationSession& session);

private:
    struct State;
    const LegacyMigrationSession& _session;
    std::unique_ptr<State> _state;
};

}  // namespace shelvora::legacy_migration
