#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// The value of an "Image" field and where its preview comes from. Pictures are read with caps:
// a picked or captured file over 8 MiB is refused before it is decoded, a stored local path must
// lie inside the data folder, and web pictures load only over HTTPS.
namespace shelvora {

inline constexpr std::uint64_t kMaxEntryImageBytes = 8ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxEntryImagePixels = 64ull * 1024 * 1024;

struct EntryImageValue {
    std::string bytes;   // raw picture bytes, or empty
    std::string source;  // web address, data URL or file path, or empty
    bool hasPicture() const { return !bytes.empty() || !source.empty(); }
};

// Reads a map's "bytes" (binary or a list of integers) and its first non-blank of "url",
// "dataUrl", "localPath", "storagePath", "previewUrl", "thirdPartyImageUrl"; any other value is
// its own trimmed text as the source.
EntryImageValue readEntryImageValue(const nlohmann::ordered_json& value);

// {"name", "size", "extension", "bytes"} of a chosen file.
nlohmann::ordered_json pickedImageValue(const std::string& fileName, const std::string& bytes);
// {"name": "item-camera-<ms>.jpg", "size", "extension": "jpg", "bytes"} of a camera still.
nlohmann::ordered_json cameraImageValue(const std::string& bytes, std::int64_t millisecondsSinceEpoch);
// The text after the last point of a file name, the whole name without a point.
std::string entryImageExtension(std::string_view fileName);

bool isEntryWebAddress(std::string_view text);
bool isEntryHttpsAddress(std::string_view text);
// The bytes of a "data:image/...;base64," text; none when it is no such text or does not decode.
std::optional<std::string> bytesFromDataUrl(std::string_view text);
// The existing file a text names (a path, relative to the data folder or absolute, or a file:
// URI), only when it lies inside the data folder; none for web addresses and data URLs.
std::optional<std::filesystem::path> localImageFile(std::string_view text, const std::filesystem::path& dataFolder);

// The placeholder of a material type without a picture.
struct MaterialTypeImageFallback {
    enum class Icon { Book, Periodical, Audio, Video, Map, Equipment, Generic };
    Icon icon = Icon::Generic;
    std::uint32_t foreground = 0;  // 0xRRGGBB
    std::uint32_t background = 0;  // 0xRRGGBB, drawn at backgroundAlpha
    double backgroundAlpha = 0.12;
};
MaterialTypeImageFallback materialTypeImageFallback(std::string_view materialKey, bool dark);

}  // namespace shelvora
