#include "core/database/legacy_migration/legacy_copy_tool.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <sqlite3.h>

#include "core/database/legacy_migration/legacy_migration_models.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/private_files.h"
#include "core/utils/sha256_stream.h"

namespace fs = std::filesystem;

namespace shelvora::legacy_migration {

namespace {

class CopyFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Hashed {
    std::string sha256;
    std::uint64_t size = 0;
    std::string header;
};

Hashed hashSourceFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CopyFailure("The legacy database could not be read.");
    Sha256Stream stream;
    Hashed hashed;
    std::string buffer(1 << 20, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        if (hashed.header.size() < 16) hashed.header.append(buffer.data(), std::min<std::size_t>(16, got));
        stream.update(std::string_view(buffer.data(), got));
        hashed.size += got;
    }
    if (in.bad()) throw CopyFailure("The legacy database could not be read.");
    hashed.sha256 = stream.hexDigest();
    return hashed;
}

// "file:" URI of a path, with the characters a URI reserves escaped.
std::string fileUri(const fs::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    return uri + "?mode=ro";
}

struct Database {
    sqlite3* handle = nullptr;
    ~Database() { sqlite3_close_v2(handle); }
};

void progress(const std::function<void(const std::string&)>& print, int percent, const char* stage, const char* message) {
    print(Json{{"type", "progress"}, {"percent", percent}, {"stage", stage}, {"message", message}}.dump());
}

void copyDatabase(const fs::path& source, const fs::path& target, const std::function<void(const std::string&)>& print) {
    progress(print, 5, "validate", "Reading the legacy database");
    const Hashed before = hashSourceFile(source);
    if (before.header != std::string("SQLite format 3\0", 16)) {
        throw CopyFailure(
            "The legacy database is encrypted or is not an SQLite database, and cannot be opened on this computer.");
    }

    progress(print, 40, "copy", "Copying the legacy database");
    Database from;
    // Read-only: the source is never written, not even by the engine's own journal handling.
    if (sqlite3_open_v2(fileUri(source).c_str(), &from.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
        throw CopyFailure("The legacy database could not be opened.");
    }
    sqlite3_db_config(from.handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    std::error_code error;
    fs::remove(target, error);
    createOwnerOnlyFileIfMissing(target);
    Database to;
    if (sqlite3_open_v2(target.c_str(), &to.handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        throw CopyFailure("The working copy could not be created.");
    }
    sqlite3_backup* backup = sqlite3_backup_init(to.handle, "main", from.handle, "main");
    if (backup == nullptr) throw CopyFailure("The legacy database could not be copied.");
    const int stepped = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) {
        throw CopyFailure(std::string("The legacy database could not be copied: ") + sqlite3_errstr(stepped));
    }
    sqlite3_close_v2(from.handle);
    from.handle = nullptr;

    progress(print, 80, "integrity", "Checking the working copy");
    sqlite3_stmt* check = nullptr;
    std::string answer;
    if (sqlite3_prepare_v2(to.handle, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(check, 0);
        if (text != nullptr) answer = reinterpret_cast<const char*>(text);
    }
    sqlite3_finalize(check);
    if (answer != "ok") throw CopyFailure("The working copy of the legacy database failed its check.");

    // The copy must be of the file as it was hashed.
    if (hashSourceFile(source).sha256 != before.sha256) {
        throw CopyFailure("The legacy database changed while it was being copied. Close the previous program and try again.");
    }
    print(Json{{"success", true},
               {"output", target.string()},
               {"source_sha256", before.sha256},
               {"source_was_encrypted", false},
               {"source_size", before.size}}
              .dump());
}

}  // namespace

int runLegacyCopyTool(const std::vector<std::string>& arguments, const std::function<void(const std::string&)>& print) {
    if (arguments.size() != 3 || arguments[0] != "--migration-copy" || arguments[1].empty() || arguments[2].empty()) {
        print(Json{{"success", false}, {"error", "Usage: --migration-copy <source> <target>"}}.dump());
        return 2;
    }
    const fs::path source(arguments[1]);
    const fs::path target(arguments[2]);
    try {
        std::error_code error;
        if (!fs::is_regular_file(source, error)) throw CopyFailure("The legacy database file was not found.");
        if (fs::equivalent(source, target, error)) throw CopyFailure("The working copy cannot replace the legacy database.");
        copyDatabase(source, target, print);
        return 0;
    } catch (const std::exception& failure) {
        std::error_code error;
        if (!fs::equivalent(source, target, error)) fs::remove(target, error);
        print(Json{{"success", false}, {"error", failure.what()}}.dump(-1, ' ', false, Json::error_handler_t::replace));
        return 1;
    }
}

}  // namespace shelvora::legacy_migration
