#include "core/services/environment_service.h"

#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/config/paths.h"
#include "core/database/sqlite/engine_settings.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

std::string flag(bool value) { return value ? "true" : "false"; }

// The database engine is the one runtime the application cannot start without: the library
// must be loaded, report a version and answer as SQLCipher on a throw-away connection.
bool databaseRuntimeAnswers() {
    const char* version = sqlite3_libversion();
    if (version == nullptr || *version == '\0') return false;

    sqlite::prepareEngine();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool answered = false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* cipher = sqlite3_column_text(statement, 0);
        answered = cipher != nullptr && *cipher != '\0';
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return answered;
}

bool dataFolderWritable() {
    const fs::path file = PathHelper::getDataDirectory() / EnvironmentService::kWriteTestFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "integrity_check";
        out.flush();
        if (!out) return false;
    }
    // A file that cannot be removed again is as much a failure as one that cannot be written.
    return fs::remove(file);
}

template <typename Check>
bool passes(Check check) {
    try {
        return check();
    } catch (...) {
        return false;
    }
}

}  // namespace

std::string EnvironmentStatus::toString() const {
    return "EnvironmentStatus(VCRedist: " + flag(vcRedist) + ", WebView2: " + flag(webView2) +
           ", Writable: " + flag(writable) + ")";
}

EnvironmentStatus EnvironmentService::checkIntegrity() {
    // Each check takes milliseconds, so they run one after the other; the caller keeps them off
    // the user-interface thread.
    EnvironmentStatus status;
    status.vcRedist = passes(databaseRuntimeAnswers);
    // Nothing to check: the interface renders without a separate web-view runtime.
    status.webView2 = true;
    status.writable = passes(dataFolderWritable);
    return status;
}

}  // namespace shelvora
