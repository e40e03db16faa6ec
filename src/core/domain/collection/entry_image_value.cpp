#include "core/domain/collection/entry_image_value.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "core/domain/collection/material_json_values.h"

namespace shelvora {
namespace {

using material_json::Json;
using material_json::member;

bool imageStartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

std::string imageBytesOf(const Json& bytes) {
    if (bytes.is_binary()) {
        const auto& binary = bytes.get_binary();
        return std::string(binary.begin(), binary.end());
    }
    std::string out;
    if (bytes.is_array()) {
        out.reserve(bytes.size());
        for (const auto& element : bytes) {
            if (element.is_number_integer()) out.push_back(static_cast<char>(element.get<int>() & 0xFF));
        }
    }
    return out;
}

Json imageBinary(const std::string& bytes) {
    return Json::binary(Json::binary_t::container_type(bytes.begin(), bytes.end()));
}

// Decodes the %XX escapes of a file URI's path.
std::string imagePercentDecoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool imagePathInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    auto f = file.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
        if (part->empty()) continue;
        if (f == file.end() || *f != *part) return false;
    }
    return true;
}

}  // namespace

EntryImageValue readEntryImageValue(const Json& value) {
    EntryImageValue image;
    if (value.is_object()) {
        image.bytes = imageBytesOf(member(value, "bytes"));
        for (const char* key : {"url", "dataUrl", "localPath", "storagePath", "previewUrl", "thirdPartyImageUrl"}) {
            std::string text = trim(material_json::textForm(member(value, key)).value_or(""));
            if (!text.empty()) {
                image.source = std::move(text);
                break;
            }
        }
    } else if (!value.is_null()) {
        image.source = trim(material_json::textForm(value).value_or(""));
    }
    return image;
}

std::string entryImageExtension(std::string_view fileName) {
    const auto point = fileName.rfind('.');
    return std::string(point == std::string_view::npos ? fileName : fileName.substr(point + 1));
}

Json pickedImageValue(const std::string& fileName, const std::string& bytes) {
    Json value = Json::object();
    value["name"] = fileName;
    value["size"] = bytes.size();
    value["extension"] = entryImageExtension(fileName);
    value["bytes"] = imageBinary(bytes);
    return value;
}

Json cameraImageValue(const std::string& bytes, std::int64_t millisecondsSinceEpoch) {
    Json value = Json::object();
    value["name"] = "item-camera-" + std::to_string(millisecondsSinceEpoch) + ".jpg";
    value["size"] = bytes.size();
    value["extension"] = "jpg";
    value["bytes"] = imageBinary(bytes);
    return value;
}

bool isEntryWebAddress(std::string_view text) {
    const std::string lower = toLowerAscii(trimView(text));
    return imageStartsWith(lower, "http://") || imageStartsWith(lower, "https://");
}

bool isEntryHttpsAddress(std::string_view text) { return imageStartsWith(toLowerAscii(trimView(text)), "https://"); }

std::optional<std::string> bytesFromDataUrl(std::string_view text) {
    const std::string_view trimmed = trimView(text);
    if (!imageStartsWith(trimmed, "data:image/")) return std::nullopt;
    const auto marker = trimmed.rfind("base64,");
    if (marker == std::string_view::npos) return std::nullopt;
    const std::string_view payload = trimmed.substr(marker + 7);
    // Base64 takes four characters for three bytes: refuse before decoding what would exceed the cap.
    if (payload.size() / 4 * 3 > kMaxEntryImageBytes) return std::nullopt;
    auto bytes = base64Decode(payload);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

std::optional<std::filesystem::path> localImageFile(std::string_view text, const std::filesystem::path& dataFolder) {
    const std::string trimmed = trim(text);
    if (trimmed.empty() || isEntryWebAddress(trimmed) || imageStartsWith(trimmed, "data:image/")) return std::nullopt;
    if (dataFolder.empty()) return std::nullopt;
    std::filesystem::path path;
    if (imageStartsWith(toLowerAscii(trimmed), "file:")) {
        std::string_view rest = std::string_view(trimmed).substr(5);
        if (imageStartsWith(rest, "//")) {
            rest.remove_prefix(2);
            const auto slash = rest.find('/');
            if (slash == std::string_view::npos) return std::nullopt;
            // Only files of this machine: "file:///path" or "file://localhost/path".
            const std::string host = toLowerAscii(rest.substr(0, slash));
            if (!host.empty() && host != "localhost") return std::nullopt;
            rest.remove_prefix(slash);
        }
        path = imagePercentDecoded(rest);
    } else {
        path = trimmed;
    }
    std::error_code error;
    if (path.is_relative()) path = dataFolder / path;
    const auto file = std::filesystem::weakly_canonical(path, error);
    if (error) return std::nullopt;
    const auto folder = std::filesystem::weakly_canonical(dataFolder, error);
    if (error || !imagePathInside(file, folder)) return std::nullopt;
    if (!std::filesystem::is_regular_file(file, error) || error) return std::nullopt;
    return file;
}

MaterialTypeImageFallback materialTypeImageFallback(std::string_view materialKey, bool dark) {
    using Icon = MaterialTypeImageFallback::Icon;
    const std::string key = toLowerAscii(materialKey);
    auto is = [&](std::initializer_list<std::string_view> keys) {
        for (auto candidate : keys) {
            if (key == candidate) return true;
        }
        return false;
    };
    const double alpha = dark ? 0.18 : 0.12;
    auto make = [&](Icon icon, std::uint32_t light, std::uint32_t darkForeground, std::uint32_t background) {
        return MaterialTypeImageFallback{icon, dark ? darkForeground : light, background, alpha};
    };
    if (is({"book", "ebook", "audiobook", "rare_book"})) return make(Icon::Book, 0x14B8A6, 0x14B8A6, 0x14B8A6);
    if (is({"journal", "magazine", "newspaper"})) return make(Icon::Periodical, 0x0891B2, 0x67E8F9, 0x0891B2);
    if (is({"audio"})) return make(Icon::Audio, 0x7C3AED, 0xC4B5FD, 0x7C3AED);
    if (is({"video", "dvd"})) return make(Icon::Video, 0xE11D48, 0xFDA4AF, 0xE11D48);
    if (is({"map"})) return make(Icon::Map, 0xB45309, 0xFCD34D, 0xB45309);
    if (is({"equipment", "toy", "learning_kit"})) return make(Icon::Equipment, 0x059669, 0x6EE7B7, 0x059669);
    if (is({"thesis", "report", "dissertation", "conference_proceeding", "government_document"})) {
        return make(Icon::Periodical, 0x4F46E5, 0xA5B4FC, 0x4F46E5);
    }
    return MaterialTypeImageFallback{Icon::Generic, 0x64748B, 0x14B8A6, 0.08};
}

}  // namespace shelvora
