#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors/errors.h"

namespace shelvora {

// An existing database file that opens neither with the database key nor in the other key state:
// a wrong key, or a file that is not a database at all. The file is left as it is.
class DatabaseUnreadableError : public StateError {
public:
    using StateError::StateError;
};

// A database file that opens but fails its check (truncated, or pages damaged). The file is left
// as it is.
class DatabaseDamagedError : public StateError {
public:
    using StateError::StateError;
};

// Why the local store did not open, in the form start-up shows it.
struct StoreOpenFailure {
    enum class Kind { Unreadable, Damaged, NewerSchema, MigrationFailed, Other };

    Kind kind = Kind::Other;
    std::string message;
    // The migration whose step failed (MigrationFailed only).
    std::optional<std::string> migrationId;
    std::optional<std::filesystem::path> databasePath;

    // The kind of a failed opening, from the type of its error.
    static Kind kindOf(const std::exception_ptr& error);
    // A stable code for support reports: "database_unreadable", "database_damaged",
    // "database_newer_schema", "database_migration_failed", "database_open_failed".
    static std::string_view code(Kind kind);

    bool operator==(const StoreOpenFailure&) const = default;
};

}  // namespace shelvora
