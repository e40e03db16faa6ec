#include "core/domain/print_labels/label_image_source.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/services/image_codec.h"
#include "core/utils/base64.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && toLowerAscii(text.substr(0, prefix.size())) == prefix;
}

bool isMimeSubtypeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

bool isBase64TextChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

}  // namespace

bool isAllowedLabelDataImage(std::string_view text) {
    const std::string lower = toLowerAscii(trimView(text));
    constexpr std::string_view kPrefix = "data:image/";
    if (!startsWith(lower, kPrefix)) return false;
    const auto marker = lower.find(";base64,", kPrefix.size());
    if (marker == std::string::npos) return false;
    const std::string_view subtype = std::string_view(lower).substr(kPrefix.size(), marker - kPrefix.size());
    const std::string_view payload = std::string_view(lower).substr(marker + 8);
    if (subtype.empty() || payload.empty()) return false;
    for (char c : subtype) {
        if (!isMimeSubtypeChar(c)) return false;
    }
    for (char c : payload) {
        if (!isBase64TextChar(c)) return false;
    }
    return subtype == "png" || subtype == "jpeg" || subtype == "jpg" || subtype == "webp";
}

std::optional<std::string> labelDataImagePayload(std::string_view source) {
    const std::string_view trimmed = trimView(source);
    if (!startsWithNoCase(trimmed, "data:image/")) return std::nullopt;
    const std::string lower = toLowerAscii(trimmed);
    const auto semicolon = lower.find(';', 11);
    if (semicolon == std::string::npos || semicolon == 11) return std::nullopt;
    if (lower.compare(semicolon, 8, ";base64,") != 0) return std::nullopt;
    const std::string_view payload = trimmed.substr(semicolon + 8);
    if (payload.empty() || payload.find('\n') != std::string_view::npos) return std::nullopt;
    return std::string(payload);
}

std::optional<std::string> labelBytesFromDataImage(std::string_view source) {
    const auto payload = labelDataImagePayload(source);
    if (!payload) return std::nullopt;
    auto bytes = base64Decode(*payload);
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

std::optional<std::string> labelImageBytes(std::string_view source) {
    if (auto bytes = labelBytesFromDataImage(source)) return bytes;
    const std::string path = trim(source);
    if (path.empty()) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size < 1 || size > kLabelImageFileLimit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string result = bytes.str();
    if (result.empty() || result.size() > kLabelImageFileLimit) return std::nullopt;
    return result;
}

bool looksLikeLabelPicture(std::string_view bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return true;
    if (startsWith(bytes, "\xFF\xD8\xFF")) return true;
    return bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP";
}

bool isUsableLabelImageFile(std::string_view path, const ImageCodec& codec) {
    if (labelDataImagePayload(path)) return false;  // a file path only
    const auto bytes = labelImageBytes(path);
    if (!bytes) return false;
    const auto picture = codec.readSize(*bytes);
    return picture && picture->width > 0 && picture->height > 0;
}

}  // namespace shelvora::print_labels
