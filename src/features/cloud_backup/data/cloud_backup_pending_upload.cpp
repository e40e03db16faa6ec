#include "features/cloud_backup/data/cloud_backup_pending_upload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace shelvora::cloud_backup_pending_upload {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

void pendingSyncPath(const fs::path& path, bool directory) {
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<Record> find(const fs::path& folder) {
    std::ifstream in(folder / kRecordFile, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const Json json = Json::parse(text.str(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    try {
        Record record{json.at("scope").get<std::string>(),         json.at("fingerprint").get<std::string>(),
                      json.at("provider").get<std::string>(),      json.at("account").get<std::string>(),
                      json.at("name").get<std::string>(),          json.at("archive_sha256").get<std::string>(),
                      json.at("container_sha256").get<std::string>(), json.at("size").get<std::uint64_t>()};
        std::error_code error;
        const auto status = fs::symlink_status(folder / kContainerFile, error);
        if (error || !fs::is_regular_file(status) || fs::file_size(folder / kContainerFile, error) != record.size || error) {
            return std::nullopt;
        }
        return record;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

fs::path keep(const fs::path& folder, const fs::path& container, const Record& record) {
    clear(folder);
    if (::mkdir(folder.c_str(), 0700) != 0) {
        throw fs::filesystem_error("pending upload", folder, std::error_code(errno, std::generic_category()));
    }
    const fs::path kept = folder / kContainerFile;
    fs::rename(container, kept);
    Json json;
    json["scope"] = record.scope;
    json["fingerprint"] = record.fingerprint;
    json["provider"] = record.provider;
    json["account"] = record.account;
    json["name"] = record.name;
    json["archive_sha256"] = record.archiveSha256;
    json["container_sha256"] = record.containerSha256;
    json["size"] = record.size;
    const fs::path temporary = folder / (std::string(kRecordFile) + ".pending");
    {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) throw fs::filesystem_error("pending upload", temporary, std::error_code(errno, std::generic_category()));
        const std::string text = json.dump();
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::fsync(fd);
        ::close(fd);
        if (!written) throw fs::filesystem_error("pending upload", temporary, std::error_code(EIO, std::generic_category()));
    }
    fs::rename(temporary, folder / kRecordFile);
    pendingSyncPath(folder, true);
    pendingSyncPath(folder.parent_path(), true);
    return kept;
}

void clear(const fs::path& folder) {
    std::error_code ignored;
    if (fs::is_symlink(fs::symlink_status(folder, ignored))) {
        fs::remove(folder, ignored);
        return;
    }
    fs::remove_all(folder, ignored);
}

}  // namespace shelvora::cloud_backup_pending_upload
