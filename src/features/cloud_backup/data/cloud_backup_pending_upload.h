#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// An encrypted container whose upload has not finished, kept with its object name outside every
// "work-" folder (which start-up deletes), so that the next backup of the same content to the
// same drive account resumes the drive's upload session instead of starting again from zero.
namespace shelvora::cloud_backup_pending_upload {

struct Record {
    std::string scope;        // the local data directory
    std::string fingerprint;  // the archive's content fingerprint
    std::string provider;
    std::string account;
    std::string name;           // the object name the upload uses
    std::string archiveSha256;  // of the archive that was encrypted
    std::string containerSha256;
    std::uint64_t size = 0;  // of the container
};

inline constexpr const char* kContainerFile = "upload.scbk";
inline constexpr const char* kRecordFile = "upload.json";

// The record when the folder holds a whole container for it; nothing otherwise.
std::optional<Record> find(const std::filesystem::path& folder);

// Empties the folder (creating it owner-only when missing), moves the container in, then writes
// the record (flushed, renamed into place). Answers the kept container.
std::filesystem::path keep(const std::filesystem::path& folder, const std::filesystem::path& container,
                           const Record& record);

// Removes the folder and what it holds.
void clear(const std::filesystem::path& folder);

}  // namespace shelvora::cloud_backup_pending_upload
