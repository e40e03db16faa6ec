#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/config/paths.h"
#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "core/database/sqlite/modules/data_migration/migration_values.h"
#include "core/database/sqlite/modules/data_migration_module.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/services/security_service.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"

namespace shelvora {

using namespace data_migration;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyBuffer = 64 * 1024;

// A record id as one folder name: letters, digits, ".", "_" and "-", never "." or "..". Ids of
// records a transfer created come from the peer, so nothing else may name a folder.
bool isSafeSegment(const std::string& id) {
    if (id.empty() || id.size() > 128 || id == "." || id == "..") return false;
    for (const char c : id) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

// ".jpg" for "photo.JPG": the extension in lower case when it is a dot and 1 to 10 letters or
// digits, else nothing.
std::string keptExtension(const fs::path& file) {
    const std::string extension = toLowerAscii(file.extension().string());
    if (extension.size() < 2 || extension.size() > 11 || extension[0] != '.') return {};
    for (std::size_t i = 1; i < extension.size(); ++i) {
        const char c = extension[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    }
    return extension;
}

std::string streamedChecksum(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StateError("The migration file is missing.");
    Sha256Stream digest;
    std::string buffer(kCopyBuffer, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0) digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    return digest.hexDigest();
}

// Copies the file into a new owner-only file at target, hashing what it copies; answers the
// digest and the length. A partial copy is removed.
std::pair<std::string, long long> copyOwnerOnly(const fs::path& source, const fs::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw StateError("The migration file is missing.");
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("The migration file could not be stored.");
    Sha256Stream digest;
    long long length = 0;
    std::string buffer(kCopyBuffer, '\0');
    bool written = true;
    while (in && written) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        digest.update(std::string_view(buffer.data(), count));
        for (std::size_t done = 0; done < count && written;) {
            const ssize_t step = ::write(fd, buffer.data() + done, count - done);
            if (step <= 0) {
                written = false;
            } else {
                done += static_cast<std::size_t>(step);
            }
        }
        length += static_cast<long long>(count);
    }
    written = written && !in.bad() && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) {
        std::error_code ignored;
        fs::remove(target, ignored);
        throw std::runtime_error("The migration file could not be stored.");
    }
    return {digest.hexDigest(), length};
}

bool storedFileExists(const std::string& stored) {
    if (stored.empty()) return false;
    fs::path path(stored);
    if (path.is_relative()) path = PathHelper::getDataDirectory() / path;
    std::error_code error;
    return fs::exists(path, error);
}

}  // namespace

std::filesystem::path DataMigrationModule::mediaRoot() { return PathHelper::getLocalDataDirectory() / "media"; }

Json DataMigrationModule::applyDataMigrationFile(const std::string& checksum, const std::filesystem::path& mediaRoot,
                                                 const std::string& runId, const std::string& sourceId,
                                                 const std::filesystem::path& downloadedFile, const std::string& table,
                                                 const std::string& organizationId) {
    const auto* kind = transferredFileColumn(table);
    if (kind == nullptr) throw std::invalid_argument("Unsupported migration asset type.");
    const std::string organization = requireOwnOrganization(organizationId);
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(downloadedFile, error))) {
        throw StateError("The migration file is missing.");
    }
    const std::string digest = streamedChecksum(downloadedFile);
    if (!sameChecksum(trim(checksum), digest)) throw StateError("The migration file checksum is invalid.");
    // The local organization row has no logo column: an organization logo has nowhere to go.
    if (table == "tenants") throw StateError("The organization logo cannot be stored in this Local setup.");

    // Where the file goes, found before anything is copied.
    std::string destination;
    std::string resolution;
    bool hasTenant = false;
    bool hasUpdatedAt = false;
    _database.withConnection([&](sqlite::Connection& db) {
        if (!db.queryOne("SELECT 1 FROM data_migration_runs WHERE id = ? AND tenant_id = ?", {runId, organization})) {
            throw StateError("The local migration checkpoint is missing or invalid.");
        }
        const auto mapping = db.queryOne(
            "SELECT destination_id, resolution FROM data_migration_mappings WHERE migration_run_id = ? AND table_name "
            "= ? AND source_key_hash = ?",
            {runId, table, migrationHash(trim(sourceId))});
        destination = mapping ? trim(migrationText(*mapping, "destination_id")) : std::string();
        if (destination.empty()) throw StateError("The migration file has no safely mapped destination record.");
        resolution = migrationText(*mapping, "resolution");
        if (!migrationTableExists(db, table)) throw StateError("The mapped migration file destination is unavailable.");
        const auto columns = migrationColumns(db, table);
        if (!columns.contains(kind->fileColumn)) throw StateError("The mapped migration file destination is unavailable.");
        hasTenant = columns.contains("tenant_id");
        hasUpdatedAt = columns.contains("updated_at");
        sqlite::Params params{destination};
        std::string sql = "SELECT " + sqlite::quoteIdentifier(kind->fileColumn) + " AS f FROM " +
                          sqlite::quoteIdentifier(table) + " WHERE id = ?";
        if (hasTenant) {
            sql += " AND tenant_id = ?";
            params.emplace_back(organization);
        }
        const auto row = db.queryOne(sql, params);
        if (!row) throw StateError("The mapped migration file destination is unavailable.");
        const std::string current = trim(migrationText(*row, "f"));
        if (resolution != "created" && storedFileExists(current)) {
            throw StateError("The destination file was preserved because it already exists.");
        }
    });
    if (!isSafeSegment(destination)) throw StateError("The mapped migration file destination is unavailable.");

    const fs::path folder = mediaRoot / "migration-assets" / table / destination;
    PathHelper::ensureDirectory(folder);
    const fs::path target = folder / (SecurityService::generateUuidV7() + keptExtension(downloadedFile));
    const auto [copied, length] = copyOwnerOnly(downloadedFile, target);
    if (!sameChecksum(copied, digest)) {
        // The download changed while it was copied: what was checked is not what would be kept.
        fs::remove(target, error);
        throw StateError("The migration file checksum is invalid.");
    }

    _database.executeTransaction([&](sqlite::Connection& db) {
        std::string sql = "UPDATE " + sqlite::quoteIdentifier(table) + " SET " +
                          sqlite::quoteIdentifier(kind->fileColumn) + " = ?";
        sqlite::Params params{target.string()};
        if (hasUpdatedAt) {
            sql += ", updated_at = ?";
            params.emplace_back(migrationNow(_database.clock()));
        }
        sql += " WHERE id = ?";
        params.emplace_back(destination);
        if (hasTenant) {
            sql += " AND tenant_id = ?";
            params.emplace_back(organization);
        }
        db.execute(sql, params);
    });
    _database.markAsDirty();
    return {{"status", "completed"}, {"path", target.string()}, {"byteSize", length}};
}

}  // namespace shelvora
