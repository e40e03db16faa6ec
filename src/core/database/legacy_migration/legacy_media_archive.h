#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace shelvora::legacy_migration {

// An image ZIP of covers or member photos that the user hands over beside the legacy database,
// checked and extracted ("staged") into the analysis's working folder. Nothing in the ZIP is
// trusted: sizes are counted as the bytes inflate, names are cleaned, links and encrypted or
// unknown entries refuse the whole file.
class LegacyMediaArchive {
public:
    static constexpr std::uint64_t kMaxEntries = 20000;
    static constexpr std::uint64_t kMaxImageBytes = 52428800;
    static constexpr std::uint64_t kMaxExpandedBytes = 2147483648ull;

    // The staged folder ("selected-media/<folderName>-<hash16>" in the working folder); the same
    // ZIP staged before is not read again. Throws std::runtime_error with an English sentence and
    // then leaves nothing behind.
    static std::filesystem::path stage(const std::string& zipPath, const std::string& folderName,
                                       const std::filesystem::path& workingDirectory);

    // The entry name as a clean relative path with "/" separators; throws for a name that could
    // leave the folder or name a device.
    static std::string safeRelativePath(std::string_view entryName);

    // Whether the lower-cased extension is one of the image kinds a ZIP may hold.
    static bool isImageName(std::string_view name);
};

}  // namespace shelvora::legacy_migration
