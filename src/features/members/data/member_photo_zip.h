#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/models/member.h"

namespace shelvora {

class ImageCodec;

// The bounds checked before anything in a photo archive is unpacked.
struct MemberPhotoZipLimits {
    std::uintmax_t maxArchiveBytes = 256ull * 1024 * 1024;
    std::size_t maxEntries = 2000;
    std::uint64_t maxUnpackedBytes = 1024ull * 1024 * 1024;  // all entries together, as declared
    std::uint64_t maxImageBytes = 5ull * 1024 * 1024;        // 5 MiB passes, one byte more does not
    int maxImageSide = 4096;
};

// One file of the archive: its member, the extracted copy when it is usable, or what is wrong.
struct MemberPhotoRow {
    std::string fileName;  // base name as written in the archive
    std::string stem;
    std::optional<Member> member;
    std::optional<std::filesystem::path> path;
    std::vector<std::string> issues;
    bool duplicate = false;

    bool canProcess() const { return member && path && issues.empty() && !duplicate; }
};

struct MemberPhotoZipValidation {
    std::vector<MemberPhotoRow> rows;  // archive order
    std::filesystem::path folder;      // the extracted copies; remove it when done
};

// The archive cannot be used at all; the message is shown as it is.
class MemberPhotoZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The key a file stem and a member's identifiers are compared by: trimmed, lower case, only
// a-z, 0-9, "_" and "-" kept.
std::string memberPhotoKey(std::string_view text);

// Checks every file of the archive, matches it by Member ID, membership number, barcode or e-mail
// to one of `members` (the first member with a key keeps it), and extracts the good ones into a
// new private folder under `tempRoot`. The archive's size, entry count and declared unpacked size
// are checked before any entry is read. Throws MemberPhotoZipError.
MemberPhotoZipValidation validateMemberPhotoZip(const std::filesystem::path& archive,
                                                const std::vector<Member>& members, const ImageCodec& codec,
                                                const MemberPhotoZipLimits& limits = {},
                                                const std::filesystem::path& tempRoot = {});

class MemberService;

// Replaces the photo of each row's member, one by one; a failure is recorded and the rest go on.
// Each row's extracted copy is removed once handled.
// `onProgress` (results so far, success, failed, skipped) is called after every row.
MemberBatchResult applyMemberPhotoRows(MemberService& members, const std::vector<MemberPhotoRow>& rows,
                                       const std::function<void(long long, long long, long long, long long)>& onProgress = {});

// Removes a validation's folder and everything left in it; errors are ignored.
void removeMemberPhotoFolder(const std::filesystem::path& folder);

}  // namespace shelvora
