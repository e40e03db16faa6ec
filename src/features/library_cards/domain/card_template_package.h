#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/clock.h"
#include "core/utils/iso_time.h"
#include "core/domain/library_cards/card_template.h"

// The portable card template file (".shvcard"): one template's stored record with the images of
// its static image elements embedded as data URLs, so that the file is whole on its own. Format
// failures are FormatErrors carrying one of the four package messages below.
namespace shelvora::library_cards {

inline constexpr std::string_view kShvcardFileType = "shelvora.library_card_template";
inline constexpr std::size_t kShvcardImageMaxBytes = 204800;          // 200 KiB of image data
inline constexpr std::uintmax_t kShvcardPackageMaxBytes = 15728640;   // 15 MiB
inline constexpr int kShvcardConnectTimeoutMs = 15000;
// A server that stops sending after the connection is made must not hold an export open.
inline constexpr int kShvcardDownloadTimeoutMs = 30000;

inline constexpr std::string_view kInvalidTemplatePackage = "Invalid template package";
inline constexpr std::string_view kInvalidTemplateImage = "Invalid template image resource";
inline constexpr std::string_view kTemplateImageTooLarge = "Template image resource too large";
inline constexpr std::string_view kTemplateImageUnavailable = "Template image resource unavailable";

// A web image as a data URL; throws FormatError with a package message, or the transport error.
using ShvcardImageDownloader = std::function<std::string(const std::string& address)>;

// HTTPS only (plain http only to this machine), 15 seconds to the answer's head, 30 for the
// whole download, at most kShvcardImageMaxBytes of a PNG, JPEG or WebP body.
std::string downloadShvcardImageResource(const std::string& address);

// "data:image/<png|jpeg|webp>;base64,<payload>" decoding to at most kShvcardImageMaxBytes.
bool isAllowedShvcardDataImage(std::string_view text);
// The byte count a base64 text decodes to: trailing "=" dropped, length x 3 / 4 rounded down.
std::size_t estimatedBase64ByteLength(std::string_view text);

// The resource entry of one static image element: a data URL as it is, an existing file by its
// extension, a web address downloaded.
Json portableResourceForElement(const CardElement& element, const ShvcardImageDownloader& download);
// The package: file type, version 1, the export time, the record and the resources of every
// static image with a value, front then back (the back also when the template has none).
Json portableTemplatePackage(const CardTemplate& cardTemplate, SystemTime now, const ShvcardImageDownloader& download);
// Two-space JSON in UTF-8.
std::string encodeTemplatePackage(const Json& package);
// The name cleaned of path and control characters, trailing dots dropped, "Library Card
// Template" for nothing left, then ".shvcard".
std::string templateExportFileName(std::string_view templateName);

// Returns when the package is acceptable, else throws FormatError(kInvalidTemplatePackage).
void validateShvcardPackage(const Json& package);
// The element maps the validation looks at: "front_design", "back_design" and the canonical
// "front" and "back" sides of the template (not the legacy sides).
std::vector<Json> templateElementsForValidation(const Json& templateMap);

// The package's template as the organization's own new template: `id`, `name`, images restored.
CardTemplate templateFromPortablePackage(const Json& package, std::string id, std::string name);
// Element values from the resources (a later entry for an id wins); a static image whose value is
// not an embedded image and has no resource comes in empty.
CardTemplate applyPortableResources(const CardTemplate& cardTemplate, const Json& resources);

// The chosen file's JSON object; throws FormatError(kInvalidTemplatePackage) beyond the size cap,
// for text that is no JSON object, or a file that cannot be read.
Json readShvcardPackageFile(const std::filesystem::path& file);
// The file name without a trailing ".shvcard" (any letter case); "Imported Template" for blanks.
std::string importedTemplateName(std::string_view fileName);

}  // namespace shelvora::library_cards
