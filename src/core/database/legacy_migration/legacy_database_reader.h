#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::sqlite {
class Connection;
}

namespace shelvora::legacy_migration {

// Analyses the working copy of the previous program's database: recognises its layout,
// fingerprints it, counts rows and reports what needs attention. The copy is opened read-only
// with its schema distrusted; nothing is written.
class LegacyDatabaseReader {
public:
    struct Source {
        std::string runId;
        std::string sourceFileName;
        std::string sourceFingerprint;
        std::string sourcePath;
        std::int64_t sourceSize = 0;
        bool sourceWasEncrypted = false;
        std::string workingCopyPath;
        std::string workingDirectory;
    };

    // Throws std::runtime_error with an English sentence when the copy fails its check; engine
    // errors pass unchanged.
    LegacyMigrationSession analyze(const Source& source) const;
    // The deep check a migration runs just before it starts.
    void validateIntegrity(const std::string& workingCopyPath) const;

    static LegacySchemaFamily detectFamily(const std::vector<std::string>& tables,
                                           const std::map<std::string, std::vector<std::string>>& columns);
    static std::vector<std::string> missingRequiredColumns(
        LegacySchemaFamily family, const std::vector<std::string>& tables,
        const std::map<std::string, std::vector<std::string>>& columns);

    // The tables whose rows become this system's records; an auxiliary table only has its rows kept.
    static const std::vector<std::string>& coreTables();
    static const std::vector<std::string>& auxiliaryTables();
};

}  // namespace shelvora::legacy_migration
