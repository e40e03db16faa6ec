#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora {
class ImageCodec;
}

// The images of label image elements: data URLs or local files of at most 512 KiB.
namespace shelvora::print_labels {

inline constexpr std::uintmax_t kLabelImageFileLimit = 524288;

// "data:image/<png|jpeg|jpg|webp>;base64,<base64>" (letter case ignored), trimmed; no length limit.
bool isAllowedLabelDataImage(std::string_view text);
// The base64 part of "data:image/<type>;base64,<payload>" (letter case ignored); nothing
// without a match.
std::optional<std::string> labelDataImagePayload(std::string_view source);
// The decoded bytes of such a data URL; nothing when it does not match or does not decode.
std::optional<std::string> labelBytesFromDataImage(std::string_view source);
// The bytes of a data URL, else of the file the trimmed source names when it holds 1 to 524,288
// bytes; nothing otherwise.
std::optional<std::string> labelImageBytes(std::string_view source);
// True when the bytes begin like a PNG, JPEG or WebP picture.
bool looksLikeLabelPicture(std::string_view bytes);

// True for a file of 1 to 524,288 bytes whose header the codec reads as a picture: what the
// designer accepts as a label image.
bool isUsableLabelImageFile(std::string_view path, const ImageCodec& codec);

}  // namespace shelvora::print_labels
