#include "core/database/sqlite/store_soundness.h"

#include <sqlcipher/sqlite3.h>

#include <system_error>

#include "core/database/store_open_failure.h"
#include "core/utils/private_files.h"
#include "core/utils/support_logger.h"

namespace shelvora::store_soundness {

namespace fs = std::filesystem;

namespace {

fs::path withSuffix(const fs::path& path, const char* suffix) { return fs::path(path.string() + suffix); }

[[noreturn]] void refuse(const std::string& answer) { throw DatabaseDamagedError(damagedFileText(answer)); }

bool isDamage(const sqlite::SqliteError& error) {
    return error.code() == SQLITE_CORRUPT || error.code() == SQLITE_NOTADB || error.code() == SQLITE_IOERR;
}

std::int64_t wholeNumber(sqlite::Connection& connection, const std::string& sql) {
    const auto value = connection.queryValue(sql);
    if (!value || !std::holds_alternative<std::int64_t>(value->storage())) return 0;
    return std::get<std::int64_t>(value->storage());
}

}  // namespace

std::string damagedFileText(const std::string& answer) {
    return "The local database file is damaged (" + answer + ").";
}

fs::path sessionMarkerPath(const fs::path& database) { return withSuffix(database, "-session"); }

bool lastSessionEndedUncleanly(const fs::path& database) {
    std::error_code ec;
    if (fs::exists(sessionMarkerPath(database), ec)) return true;
    const fs::path wal = withSuffix(database, "-wal");
    return fs::exists(wal, ec) && fs::file_size(wal, ec) > 0 && !ec;
}

void markSessionOpen(const fs::path& database) {
    try {
        createOwnerOnlyFileIfMissing(sessionMarkerPath(database));
    } catch (const std::exception& error) {
        SupportLogger::log(std::string("SqliteDatabase: Session marker not written: ") + error.what());
    }
}

void markSessionClosed(const fs::path& database) {
    std::error_code ec;
    fs::remove(sessionMarkerPath(database), ec);
    if (ec) SupportLogger::log("SqliteDatabase: Session marker not removed: " + ec.message());
}

std::optional<std::string> wholeFileDamage(sqlite::Connection& connection) {
    try {
        const auto result = connection.queryValue("PRAGMA quick_check(1)");
        if (result && result->toJson() == "ok") return std::nullopt;
        return result ? result->toJson().dump() : "no answer";
    } catch (const sqlite::SqliteError& error) {
        if (isDamage(error)) return std::string(error.what());
        throw;
    }
}

void requireWholeFileSound(sqlite::Connection& connection) {
    std::optional<std::string> answer;
    try {
        answer = wholeFileDamage(connection);
    } catch (const std::exception& e) {
        // At an opening, a check that cannot finish leaves the file unproven: it is not opened.
        answer = e.what();
    }
    if (answer) refuse(*answer);
}

void requireCheapSoundness(sqlite::Connection& connection, const fs::path& database) {
    try {
        // A file cut short (a copy interrupted, a full disk) is shorter than its header says; with
        // a write-ahead log left beside it the newest pages may live there instead, and that case
        // is checked whole.
        const std::int64_t pages = wholeNumber(connection, "PRAGMA page_count");
        const std::int64_t pageSize = wholeNumber(connection, "PRAGMA page_size");
        std::error_code ec;
        const auto size = fs::file_size(database, ec);
        std::error_code walError;
        const auto leftLog = fs::file_size(withSuffix(database, "-wal"), walError);
        const bool logLeft = !walError && leftLog > 0;
        if (!ec && !logLeft && pages > 0 && pageSize > 0 && static_cast<std::uintmax_t>(pages * pageSize) > size) {
            refuse("the file is shorter than its header says");
        }
        // The rightmost path of every table's tree: the pages the newest rows were written to. A
        // few compound statements read them all: compiled one per table, the statements cost
        // twice what they read.
        constexpr std::size_t kTablesPerStatement = 100;  // within the engine's compound limit
        std::string reads;
        std::size_t inStatement = 0;
        const auto readAll = [&] {
            if (!reads.empty()) connection.query(reads);
            reads.clear();
            inStatement = 0;
        };
        for (const auto& table : connection.query(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND sql NOT LIKE 'CREATE VIRTUAL%' "
                 "AND sql NOT LIKE '%WITHOUT ROWID%'")) {
            if (!reads.empty()) reads += " UNION ALL ";
            reads += "SELECT max(rowid) FROM " + sqlite::quoteIdentifier(table["name"].get<std::string>());
            if (++inStatement == kTablesPerStatement) readAll();
        }
        readAll();
    } catch (const DatabaseDamagedError&) {
        throw;
    } catch (const sqlite::SqliteError& error) {
        if (isDamage(error)) refuse(error.what());
        throw;
    }
}

}  // namespace shelvora::store_soundness
