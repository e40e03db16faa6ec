#pragma once

#include <filesystem>
#include <string>

#include "core/errors/errors.h"

namespace shelvora {

// A folder for personal data that another account owns or may change; the message says which
// and what to do.
class UnsafeFolderError : public StateError {
public:
    using StateError::StateError;
};

// Every folder and fixed file the application keeps on disk hangs below one data folder:
// "<program data>/Brevant/Shelvora/Data" when it can be written, else the same sub-path below the
// per-user data folder. The folder is resolved once per process, so a passing write failure can
// never split one installation's files across two folders.
//
// On Linux, <program data> is the "ProgramData" environment value when set (deployments and
// tests point it anywhere), else the per-user data folder ($XDG_DATA_HOME, else ~/.local/share).
class PathHelper {
public:
    using Path = std::filesystem::path;

    // The primary folder, without touching the disk.
    static Path getDataDirectorySync();
    // The primary folder when it can be created and written, else the per-user fallback. Throws
    // std::filesystem::filesystem_error when neither can be created.
    static Path getDataDirectory();

    static Path getConfigFile();                  // <data>/config.json (not created)
    static Path getLocalDataDirectory();          // <data>/local
    static Path getLocalDatabaseFile();           // <data>/local/shelvora.sqlite (folder only)
    static Path getCloudDataDirectory();          // <data>/cloud
    static Path getScopedDataDirectory(bool isCloud);
    static Path getBrandingDirectory(bool isCloud);
    static Path getProfilesDirectory(bool isCloud);
    static Path getLegacyMigrationReportDirectory();   // <data>/local/Migration/Reports
    static Path getLegacyMigrationMediaDirectory();    // <data>/local/Media/LegacyMigration
    static Path getLegacyMigrationWorkingDirectory();  // per-user, never below <data>
    static Path getDefaultBackupDirectory();           // ~/Brevant/Shelvora/Backups (not created)

    // Per-user folders that never hold library data: preferences and the key file stand-in of
    // the credential store live here, away from the data folder and its backups.
    static Path getUserConfigDirectory();
    static Path getApplicationSupportDirectory();  // per-user data folder of the platform

    // Creates the folder (owner-only) with its missing parents when it does not exist.
    static Path ensureDirectory(const Path& path);
    // Refuses (UnsafeFolderError) a folder owned by another account or writable by group or
    // others; narrows an owned folder that others may read to 0700.
    static void requirePrivateDirectory(const Path& path);

    // Forgets the folder resolved by getDataDirectory (tests change "ProgramData" between cases).
    static void resetForTesting();
};

}  // namespace shelvora
