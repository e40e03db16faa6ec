#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/database/legacy_migration/legacy_catalogue_converter.h"
#include "core/database/legacy_migration/legacy_conversion_context.h"

namespace shelvora::legacy_migration {

// Turns legacy issue rows into circulation transactions with their issue, renewal and return
// events (only the latest row of a copy may stay an open loan), and reservation rows into
// reservations. Times are written as the circulation desk stores and compares them: the start of
// the legacy day in the organization's zone, a due time at the end of the due day.
class LegacyCirculationConverter {
public:
    LegacyCirculationConverter(LegacyConversionContext& context, const LegacyKeyedIds& memberIndex,
                               const LegacyCollectionResult& collection,
                               std::function<void(const LegacyMigrationProgress&)> progress = {});

    void convertIssues();
    void convertReservations();

    // Whether a legacy flag reads as set ("true", "1", "yes", "y").
    static bool legacyFlag(const Json& value);

private:
    // The latest rowid of each accession, compared as the catalogue store compares accessions.
    std::map<std::string, std::int64_t> latestIssueRows(const std::string& accessionColumn);
    void skip(const std::string& table, const std::string& rowKey, const std::string& code, const std::string& text,
              const Json& metadata, const Json& details = Json::object());

    LegacyConversionContext& _context;
    const LegacyKeyedIds& _memberIndex;
    const LegacyCollectionResult& _collection;
    std::function<void(const LegacyMigrationProgress&)> _progress;
};

}  // namespace shelvora::legacy_migration
