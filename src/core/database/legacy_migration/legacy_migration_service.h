#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/database/legacy_migration/legacy_database_reader.h"
#include "core/database/legacy_migration/legacy_decrypt_gateway.h"
#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora {
class Clock;
}

namespace shelvora::legacy_migration {

using LegacyProgressCallback = std::function<void(const LegacyMigrationProgress&)>;

struct LegacyMigrationServiceOptions {
    // The root of the analyses' working folders (none: the per-user migration folder).
    std::function<std::filesystem::path()> workingRoot;
    WindowsLegacyDecryptGateway gateway;
    const Clock* clock = nullptr;  // none: the system clock
};

// The migration from the previous library program's database. Analysis has the copy tool write a
// working copy into a private folder of its own and reads only that copy; the chosen file itself
// is never opened here.
class LegacyMigrationService {
public:
    static constexpr const char* kLogSource = "LegacyMigrationService";
    static constexpr const char* kWorkingCopyName = "legacy-working.sqlite";

    explicit LegacyMigrationService(LegacyMigrationServiceOptions options = {});

    // Throws std::runtime_error with an English sentence. A failed analysis leaves no folder behind.
    LegacyMigrationSession analyze(const std::string& sourcePath, const LegacyProgressCallback& onProgress = {}) const;

    // Deletes the session's working folder; a folder outside the working root is left alone.
    void discard(const LegacyMigrationSession& session) const;

    // Working folders of analyses older than a day (abandoned by a crash or a closed page).
    void removeStaleWorkingDirectories(const std::filesystem::path& root) const;

    const LegacyDatabaseReader& reader() const { return _reader; }

private:
    std::filesystem::path workingRoot() const;

    LegacyMigrationServiceOptions _options;
    LegacyDatabaseReader _reader;
};

}  // namespace shelvora::legacy_migration
