#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/domain/print_labels/label_value_readers.h"

// Reading and writing the portable label files (".shvlabel", ".shvlayout", ".shvprinter"): a size
// limit checked before anything is read, a nesting limit while parsing, a JSON object required;
// the export is UTF-8 JSON indented by two spaces.
namespace shelvora::print_labels {

inline constexpr std::uintmax_t kPortableLabelFileMaxBytes = 5'242'880;
inline constexpr int kPortableLabelFileMaxDepth = 64;

inline constexpr std::string_view kInvalidTemplatePackage = "Invalid label template package";
inline constexpr std::string_view kInvalidLayoutPackage = "Invalid label page layout package";
inline constexpr std::string_view kInvalidPrinterProfilePackage = "Invalid label printer profile package";

// The file's JSON object. Throws LabelFormatError(`invalidMessage`) for a file over the limit
// (without reading it), one nested deeper than the limit, no JSON or no object; a file that cannot
// be read throws std::runtime_error.
Json readPortableLabelFile(const std::filesystem::path& file, std::string_view invalidMessage);
// The same for text already read.
Json parsePortableLabelText(std::string_view text, std::string_view invalidMessage);

std::string portableLabelFileText(const Json& package);
// Replaces an existing file; throws std::runtime_error when it cannot be written.
void writePortableLabelFile(const std::filesystem::path& file, const Json& package);

// The file's name less a trailing `extension` (".shvlabel"), in any letter case.
std::string portableLabelFallbackName(const std::filesystem::path& file, std::string_view extension);

}  // namespace shelvora::print_labels
