#include "features/members/data/member_photo_zip.h"

#include "core/services/caller_failure_text.h"

#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <system_error>

#include "core/services/image_codec.h"
#include "core/services/interfaces/member_service.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/atomic_file.h"
#include "core/utils/bounded_zip.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

constexpr const char* kPhotoZipMissing = "ZIP file was not found.";
constexpr const char* kPhotoZipUnreadable = "Unable to read the ZIP. Please choose a valid ZIP file.";
constexpr const char* kPhotoZipTooLarge = "The ZIP is too large. Split the photos into smaller archives.";

using PhotoZipHandle = std::unique_ptr<zip_t, void (*)(zip_t*)>;

std::string photoBaseName(const std::string& name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::filesystem::path createPhotoFolder(const std::filesystem::path& root) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto folder = root / ("shelvora-member-images-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(folder, error)) {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
            return folder;
        }
    }
    throw MemberPhotoZipError(kPhotoZipUnreadable);
}

// The entry's bytes, never more than `limit` + 1 whatever its header says.
std::optional<std::string> readPhotoEntry(zip_t* archive, zip_uint64_t index, std::uint64_t limit) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive, index, 0), zip_fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char chunk[64 * 1024];
    zip_int64_t count = 0;
    while ((count = zip_fread(file.get(), chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (bytes.size() > limit) break;
    }
    if (count < 0) return std::nullopt;
    return bytes;
}

std::string photoSafeStem(const std::string& stem) {
    std::string safe;
    for (const char c : memberPhotoKey(stem)) {
        if (c == '_' && !safe.empty() && safe.back() == '_') continue;
        safe += c;
    }
    return safe.empty() ? "member_image" : safe;
}

}  // namespace

std::string memberPhotoKey(std::string_view text) {
    std::string key;
    for (const char c : toLowerAscii(trim(text))) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') key += c;
    }
    return key;
}

MemberPhotoZipValidation validateMemberPhotoZip(const std::filesystem::path& archivePath,
                                                const std::vector<Member>& members, const ImageCodec& codec,
                                                const MemberPhotoZipLimits& limits,
                                                const std::filesystem::path& tempRoot) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(archivePath, error)) throw MemberPhotoZipError(kPhotoZipMissing);
    const auto archiveBytes = std::filesystem::file_size(archivePath, error);
    if (error) throw MemberPhotoZipError(kPhotoZipUnreadable);
    if (archiveBytes > limits.maxArchiveBytes) throw MemberPhotoZipError(kPhotoZipTooLarge);

    int openError = 0;
    PhotoZipHandle archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError), zip_discard);
    if (!archive) throw MemberPhotoZipError(kPhotoZipUnreadable);
    const zip_int64_t entryCount = zip_get_num_entries(archive.get(), 0);
    if (entryCount < 0) throw MemberPhotoZipError(kPhotoZipUnreadable);
    if (static_cast<std::uint64_t>(entryCount) > limits.maxEntries) throw MemberPhotoZipError(kPhotoZipTooLarge);

    struct PhotoEntry {
        zip_uint64_t index;
        std::string name;
        std::uint64_t size;
    };
    std::vector<PhotoEntry> entries;
    std::uint64_t unpacked = 0;
    std::map<std::string, int> baseNameCounts;
    for (zip_int64_t i = 0; i < entryCount; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !stat.name) {
            throw MemberPhotoZipError(kPhotoZipUnreadable);
        }
        std::string name = stat.name;
        for (char& c : name) {
            if (c == '\\') c = '/';
        }
        if (!name.empty() && name.back() == '/') continue;  // a folder
        if (!isZipRegularFile(archive.get(), static_cast<zip_uint64_t>(i))) continue;
        const std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        unpacked += size;
        if (unpacked > limits.maxUnpackedBytes) throw MemberPhotoZipError(kPhotoZipTooLarge);
        ++baseNameCounts[toLowerAscii(photoBaseName(name))];
        entries.push_back({static_cast<zip_uint64_t>(i), name, size});
    }

    std::map<std::string, const Member*> byKey;
    for (const auto& member : members) {
        for (const std::string& value : {member.fieldDisplay("library_card_number"), member.fieldDisplay("membership_no"),
                                         member.fieldDisplay("barcode"), member.email.value_or("")}) {
            const std::string key = memberPhotoKey(value);
            if (!key.empty()) byKey.emplace(key, &member);
        }
    }

    MemberPhotoZipValidation validation;
    validation.folder = createPhotoFolder(tempRoot.empty() ? std::filesystem::temp_directory_path() : tempRoot);
    try {
        for (const auto& entry : entries) {
            MemberPhotoRow row;
            row.fileName = photoBaseName(entry.name);
            const auto dot = row.fileName.rfind('.');
            row.stem = dot == std::string::npos ? row.fileName : row.fileName.substr(0, dot);
            const std::string extension = dot == std::string::npos ? "" : toLowerAscii(row.fileName.substr(dot + 1));
            if (entry.name.find("..") != std::string::npos || entry.name.starts_with("/")) row.issues.push_back("Unsafe filename");
            if (extension == "zip") row.issues.push_back("Nested ZIP is not allowed");
            if (extension != "jpg" && extension != "jpeg" && extension != "png" && extension != "webp") {
                row.issues.push_back("Unsupported format");
            }
            if (entry.size < 1) row.issues.push_back("Empty file");
            if (entry.size > limits.maxImageBytes) row.issues.push_back("File is over 5 MB");
            row.duplicate = baseNameCounts[toLowerAscii(row.fileName)] > 1;
            if (row.duplicate) row.issues.push_back("Duplicate filename");
            std::optional<std::string> bytes;
            if (row.issues.empty()) {
                bytes = readPhotoEntry(archive.get(), entry.index, limits.maxImageBytes);
                if (!bytes || bytes->size() > limits.maxImageBytes) {
                    row.issues.push_back(bytes ? "File is over 5 MB" : "Corrupted image");
                } else {
                    // The header's size first, so an oversized picture is never decoded.
                    const auto declared = codec.readSize(*bytes);
                    const auto tooLarge = [&](ImageSize size) {
                        return size.width > limits.maxImageSide || size.height > limits.maxImageSide;
                    };
                    if (declared && tooLarge(*declared)) {
                        row.issues.push_back("Image dimensions are too large");
                    } else if (const auto image = codec.decode(*bytes); !image) {
                        row.issues.push_back("Corrupted image");
                    } else if (tooLarge(image->size())) {
                        row.issues.push_back("Image dimensions are too large");
                    }
                }
            }
            const auto match = byKey.find(memberPhotoKey(row.stem));
            if (match != byKey.end()) {
                row.member = *match->second;
            } else {
                row.issues.push_back("No matching member");
            }
            if (row.issues.empty() && bytes) {
                const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                        systemClockInstance().now().time_since_epoch())
                                        .count();
                const auto target = validation.folder / (photoSafeStem(row.stem) + "_" + std::to_string(micros) + "." + extension);
                writeFileAtomically(target, *bytes, FilePermissions::OwnerOnly);
                row.path = target;
            }
            validation.rows.push_back(std::move(row));
        }
    } catch (...) {
        removeMemberPhotoFolder(validation.folder);
        throw;
    }
    return validation;
}

MemberBatchResult applyMemberPhotoRows(MemberService& members, const std::vector<MemberPhotoRow>& rows,
                                       const std::function<void(long long, long long, long long, long long)>& onProgress) {
    MemberBatchResult result;
    result.operation = "batch_image_update";
    result.message = "Batch image update completed.";
    result.total = static_cast<long long>(rows.size());
    for (const auto& row : rows) {
        if (!row.member || !row.path) continue;
        MemberBatchItemResult item;
        item.memberId = row.member->id;
        item.oldValues = nlohmann::ordered_json{{"full_name", row.member->fullName},
                                                {"library_card_number", row.member->fieldDisplay("library_card_number")},
                                                {"profile_image", row.member->profileImage.value_or("")}};
        try {
            Member updated = members.updateMemberProfileImage(row.member->id, row.path->string());
            item.success = true;
            item.status = "success";
            item.message = "Image replaced.";
            item.member = updated;
            result.members.push_back(std::move(updated));
            ++result.success;
        } catch (const std::exception& error) {
            SupportLogger::error("MembersPage", "batchImageUpdate", error.what());
            item.status = "failed";
            item.message = callerFailureText(error, "MembersPage");
            ++result.failed;
        }
        std::error_code ignored;
        std::filesystem::remove(*row.path, ignored);
        result.results.push_back(std::move(item));
        if (onProgress) {
            onProgress(static_cast<long long>(result.results.size()), result.success, result.failed, result.skipped);
        }
    }
    return result;
}

void removeMemberPhotoFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

}  // namespace shelvora
