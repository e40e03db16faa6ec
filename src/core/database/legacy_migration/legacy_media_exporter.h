#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora {
class ImageCodec;
}

namespace shelvora::legacy_migration {

// The files of a staged image ZIP by relative path, file name and name without extension (all
// lower-case with "/"). A name two files share is ambiguous and never answers.
struct LegacyMediaLookup {
    std::map<std::string, std::string> byRelativePath;
    std::map<std::string, std::string> byName;
    std::map<std::string, std::string> byStem;

    // The first staged file a candidate names: by relative path, else by file name, else (for a
    // name without extension) by stem.
    std::optional<std::string> find(const std::vector<std::string>& candidates) const;
};

struct LegacyMediaExportResult {
    std::optional<std::string> path;
    std::optional<std::string> issueCode;
    std::optional<std::string> issueMessage;

    bool isEmpty() const { return !path && !issueCode; }
};

// Turns one legacy image value (Base64, a data URL, a path beside the legacy database, or
// nothing but a file in a staged ZIP) into a managed image file written once under a stable
// name. Bad images are issues, never errors: the callers turn them into migration messages.
class LegacyMediaExporter {
public:
    static constexpr std::uint64_t kMaxImageBytes = 52428800;

    // Without a codec, an image is recognised by its header alone.
    explicit LegacyMediaExporter(std::shared_ptr<const ImageCodec> codec = nullptr);

    // Nothing when the folder is blank or does not exist. Links are not followed.
    static std::optional<LegacyMediaLookup> createLookup(const std::string& stagedFolder);

    LegacyMediaExportResult exportImage(const std::filesystem::path& outputRoot, const std::string& kind,
                                        const std::string& key, const std::string& sourcePath,
                                        const LegacyMediaLookup* lookup, const std::vector<std::string>& candidates,
                                        const Json& value) const;

    // "png", "jpg", "gif", "webp", else "img".
    static std::string extensionOf(std::string_view bytes);
    // Base64 text with white space removed, the URL-safe alphabet made standard and padding added.
    static std::string cleanBase64(std::string_view text);
    static bool looksLikePath(std::string_view text);

    // How many values named a file beside the legacy database (found or not): such a file may
    // change after the export, unlike a value held in the database or a staged archive.
    std::int64_t filesAskedBesideSource() const { return _filesAsked; }

private:
    std::shared_ptr<const ImageCodec> _codec;
    mutable std::int64_t _filesAsked = 0;
};

}  // namespace shelvora::legacy_migration
