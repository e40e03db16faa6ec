#include "features/library_cards/domain/card_template_package.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "core/api/http_client.h"
#include "core/database/sqlite/modules/library_cards/card_values.h"
#include "core/errors/errors.h"
#include "core/utils/atomic_file.h"
#include "core/utils/base64.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "core/domain/print_labels/label_format_error.h"

namespace shelvora::library_cards {
namespace {

constexpr std::array<std::string_view, 3> kImageTypes = {"image/png", "image/jpeg", "image/webp"};
constexpr std::array<std::string_view, 9> kElementTypes = {"text",   "data_field", "member_photo",
                                                           "organization_logo", "qr_code", "barcode",
                                                           "shape", "static_image", "logo"};

bool isAcceptedImageType(std::string_view type) {
    return std::find(kImageTypes.begin(), kImageTypes.end(), type) != kImageTypes.end();
}

[[noreturn]] void fail(std::string_view message) { throw FormatError(std::string(message)); }

// The member's value where it is (null when absent): a package's images are megabytes of text,
// not to be copied to be looked at.
const Json& memberIn(const Json& map, std::string_view key) {
    static const Json absent;
    if (!map.is_object()) return absent;
    const auto found = map.find(key);
    return found == map.end() ? absent : *found;
}

std::string dataUrl(std::string_view type, std::string_view bytes) {
    return "data:" + std::string(type) + ";base64," + base64Encode(bytes);
}

// The MIME type of a file by the text after its last dot; the content is not looked at.
std::string_view imageTypeByExtension(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    const auto dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : toLowerAscii(name.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "webp") return "image/webp";
    return "image/png";
}

bool isRegularFile(const std::string& source) {
    std::error_code error;
    return !source.empty() && std::filesystem::is_regular_file(std::filesystem::path(source), error);
}

// "x" and "y" read as real numbers when present; sizes readable as numbers are not negative.
bool isValidElementMap(const Json& element) {
    const std::string type = textOf(memberValue(element, "type")).value_or("");
    if (std::find(kElementTypes.begin(), kElementTypes.end(), type) == kElementTypes.end()) return false;
    for (const char* key : {"x", "y"}) {
        const Json value = memberValue(element, key);
        if (!value.is_null() && !realFrom(value)) return false;
    }
    for (const char* key : {"w", "h", "width", "height"}) {
        const auto number = realFrom(memberValue(element, key));
        if (number && *number < 0) return false;
    }
    return true;
}

void collectSideElements(const Json& side, std::vector<Json>& into) {
    if (!side.is_object()) return;
    const Json& elements = memberIn(side, "elements");
    if (!elements.is_array()) return;
    for (const Json& element : elements) {
        if (element.is_object()) into.push_back(element);
    }
}

CardElements withResourceValues(const CardElements& list, const std::map<std::string, std::string>& images) {
    std::vector<CardElement> out;
    out.reserve(list->size());
    for (const CardElement& element : *list) {
        const auto image = images.find(element.id);
        if (image != images.end()) {
            out.push_back(element.copyWith({.value = image->second}));
        } else if (element.type == "static_image" && !trim(element.value).empty() &&
                   !isAllowedShvcardDataImage(element.value)) {
            // A file path or web address of the exporting installation means nothing here.
            out.push_back(element.copyWith({.value = std::string()}));
        } else {
            out.push_back(element);
        }
    }
    return makeCardElements(std::move(out));
}

// UTC with six fraction digits ("2026-03-11T08:15:30.123456Z").
std::string exportTimeText(SystemTime now) {
    const std::string millis = formatUtcIsoTimeMillis(now);  // "...:30.123Z"
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const long long fraction = ((micros % 1000000) + 1000000) % 1000000;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06lld", fraction);
    return millis.substr(0, millis.find('.')) + "." + digits + "Z";
}

}  // namespace

std::size_t estimatedBase64ByteLength(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    return text.size() * 3 / 4;
}

bool isAllowedShvcardDataImage(std::string_view text) {
    // Read by hand: a pattern matcher recurses once per character, and a 200 KiB payload is
    // deeper than a thread's stack.
    const std::string_view trimmed = trimView(text);
    // Only the head up to the payload's comma is read without regard to letter case.
    const std::string lower = toLowerAscii(trimmed.substr(0, trimmed.find(',') + 1));
    constexpr std::string_view scheme = "data:image/";
    constexpr std::string_view marker = ";base64,";
    if (!lower.starts_with(scheme)) return false;
    const auto semicolon = lower.find(';', scheme.size());
    if (semicolon == std::string::npos || semicolon == scheme.size()) return false;
    for (std::size_t i = scheme.size(); i < semicolon; ++i) {
        const char c = lower[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-')) return false;
    }
    if (lower.compare(semicolon, marker.size(), marker) != 0) return false;
    const std::string_view payload = trimmed.substr(semicolon + marker.size());
    if (payload.empty()) return false;
    for (const char c : payload) {
        const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                            c == '/' || c == '=';
        if (!base64) return false;
    }
    if (!isAcceptedImageType(lower.substr(5, semicolon - 5))) return false;
    // The cap holds whatever the letter case of the scheme.
    return estimatedBase64ByteLength(payload) <= kShvcardImageMaxBytes;
}

std::string downloadShvcardImageResource(const std::string& address) {
    if (HttpClient::checkUrl(address)) fail(kTemplateImageUnavailable);
    HttpClient client;
    HttpRequest request;
    request.url = address;
    request.headTimeout = std::chrono::milliseconds(kShvcardConnectTimeoutMs);
    request.timeout = std::chrono::milliseconds(kShvcardDownloadTimeoutMs);
    // The client stops reading as soon as the body grows past the cap, announced or not.
    request.maxBodyBytes = kShvcardImageMaxBytes;
    const HttpResult result = client.send(request);
    if (!result.ok()) {
        if (result.error().kind == HttpErrorKind::TooLarge) fail(kTemplateImageTooLarge);
        throw HttpTransportError(result.error());
    }
    const HttpResponse& response = result.response();
    if (!response.isSuccess()) fail(kTemplateImageUnavailable);
    std::string type = toLowerAscii(trim(response.header("Content-Type").value_or("")));
    if (const auto semicolon = type.find(';'); semicolon != std::string::npos) type = trim(type.substr(0, semicolon));
    if (!isAcceptedImageType(type)) fail(kInvalidTemplateImage);
    if (response.body.size() > kShvcardImageMaxBytes) fail(kTemplateImageTooLarge);
    return dataUrl(type, response.body);
}

Json portableResourceForElement(const CardElement& element, const ShvcardImageDownloader& download) {
    const std::string source = trim(element.value);
    Json entry{{"element_id", element.id}, {"name", element.id}, {"source", source}};
    if (source.starts_with("data:image/")) {
        if (!isAllowedShvcardDataImage(source)) fail(kInvalidTemplateImage);
        entry["data_url"] = source;
    } else if (isRegularFile(source)) {
        const std::filesystem::path file(source);
        std::error_code error;
        const auto size = std::filesystem::file_size(file, error);
        if (error) fail(kTemplateImageUnavailable);
        if (size > kShvcardImageMaxBytes) fail(kTemplateImageTooLarge);
        const auto bytes = readWholeFile(file);
        if (!bytes) fail(kTemplateImageUnavailable);
        entry["data_url"] = dataUrl(imageTypeByExtension(file), *bytes);
    } else if (source.starts_with("http://") || source.starts_with("https://")) {
        if (!download) fail(kTemplateImageUnavailable);
        entry["data_url"] = download(source);
    } else {
        fail(kTemplateImageUnavailable);
    }
    return entry;
}

Json portableTemplatePackage(const CardTemplate& cardTemplate, SystemTime now, const ShvcardImageDownloader& download) {
    Json record = cardTemplate.toMap();
    Json resources = Json::array();
    for (const CardElements* list : {&cardTemplate.elements, &cardTemplate.backElements}) {
        for (const CardElement& element : **list) {
            if (element.type != "static_image" || trim(element.value).empty()) continue;
            resources.push_back(portableResourceForElement(element, download));
        }
    }
    Json package = Json::object();
    package["file_type"] = kShvcardFileType;
    package["format_version"] = 1;
    package["exported_at"] = exportTimeText(now);
    package["template"] = std::move(record);
    package["resources"] = std::move(resources);
    return package;
}

std::string encodeTemplatePackage(const Json& package) {
    return package.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string templateExportFileName(std::string_view templateName) {
    const std::string trimmed = trim(templateName);
    std::string cleaned;
    for (const char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        const bool forbidden = byte < 32 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
        if (!forbidden) {
            cleaned.push_back(c);
        } else if (cleaned.empty() || cleaned.back() != '\x01') {
            cleaned.push_back('\x01');
        }
    }
    std::replace(cleaned.begin(), cleaned.end(), '\x01', '-');
    std::string spaced;
    for (const char c : cleaned) {
        if (isAsciiSpace(c)) {
            if (spaced.empty() || spaced.back() != ' ') spaced.push_back(' ');
        } else {
            spaced.push_back(c);
        }
    }
    while (!spaced.empty() && spaced.back() == '.') spaced.pop_back();
    if (trim(spaced).empty()) spaced = "Library Card Template";
    return spaced + ".shvcard";
}

std::vector<Json> templateElementsForValidation(const Json& templateMap) {
    std::vector<Json> elements;
    collectSideElements(memberIn(templateMap, "front_design"), elements);
    collectSideElements(memberIn(templateMap, "back_design"), elements);
    const Json& stored = memberIn(templateMap, "template_json");
    const Json& sides = memberIn(stored.is_object() ? stored : templateMap, "sides");
    collectSideElements(memberIn(sides, "front"), elements);
    collectSideElements(memberIn(sides, "back"), elements);
    return elements;
}

void validateShvcardPackage(const Json& package) {
    if (!package.is_object()) fail(kInvalidTemplatePackage);
    const std::string fileType = textOf(memberValue(package, "file_type")).value_or("");
    if (!fileType.empty() && fileType != kShvcardFileType) fail(kInvalidTemplatePackage);
    const Json& version = memberIn(package, "format_version");
    if (!version.is_null() && integerFrom(version) != 1) fail(kInvalidTemplatePackage);
    const Json& wrapped = memberIn(package, "template");
    const Json& templateMap = wrapped.is_object() ? wrapped : package;
    if (templateMap.empty()) fail(kInvalidTemplatePackage);
    std::string name = trimmedMember(templateMap, "name");
    if (name.empty()) name = trimmedMember(memberIn(templateMap, "template_json"), "name");
    if (name.empty()) fail(kInvalidTemplatePackage);
    for (const Json& element : templateElementsForValidation(templateMap)) {
        if (!isValidElementMap(element)) fail(kInvalidTemplatePackage);
    }
    const Json& resources = memberIn(package, "resources");
    if (resources.is_null()) return;
    if (!resources.is_array()) fail(kInvalidTemplatePackage);
    for (const Json& entry : resources) {
        if (!entry.is_object() || trimmedMember(entry, "element_id").empty()) fail(kInvalidTemplatePackage);
        const Json& image = memberIn(entry, "data_url");
        const std::string other = image.is_string() ? std::string() : textOf(image).value_or("");
        const std::string_view text = image.is_string() ? std::string_view(image.get_ref<const Json::string_t&>()) : other;
        if (!isBlank(text) && !isAllowedShvcardDataImage(text)) fail(kInvalidTemplatePackage);
    }
}

CardTemplate applyPortableResources(const CardTemplate& cardTemplate, const Json& resources) {
    std::map<std::string, std::string> images;
    if (resources.is_array()) {
        for (const Json& entry : resources) {
            if (!entry.is_object()) continue;
            const std::string id = textOf(memberValue(entry, "element_id")).value_or("");
            std::string image;
            if (entry.contains("data_url")) {
                image = textOf(entry["data_url"]).value_or("");
            } else {
                const std::string source = textOf(memberValue(entry, "source")).value_or("");
                if (isAllowedShvcardDataImage(source)) image = trim(source);
            }
            if (id.empty() || image.empty()) continue;
            images[id] = image;
        }
    }
    return cardTemplate.copyWith({.elements = withResourceValues(cardTemplate.elements, images),
                                  .backElements = withResourceValues(cardTemplate.backElements, images)});
}

CardTemplate templateFromPortablePackage(const Json& package, std::string id, std::string name) {
    const Json wrapped = memberValue(package, "template");
    const Json& templateMap = wrapped.is_object() ? wrapped : package;
    if (!templateMap.is_object()) fail(kInvalidTemplatePackage);
    const CardTemplate read = CardTemplate::fromMap(templateMap);
    return applyPortableResources(read.copyAsUserDefined(std::move(id), std::move(name)), memberValue(package, "resources"));
}

Json readShvcardPackageFile(const std::filesystem::path& file) {
    const auto text = readFileUpTo(file, kShvcardPackageMaxBytes);
    if (!text) fail(kInvalidTemplatePackage);
    try {
        // The label files' reader: a nesting limit while parsing, a JSON object required.
        return print_labels::parsePortableLabelText(*text, kInvalidTemplatePackage);
    } catch (const print_labels::LabelFormatError&) {
        fail(kInvalidTemplatePackage);
    }
}

std::string importedTemplateName(std::string_view fileName) {
    const std::string name = trim(print_labels::portableLabelFallbackName(std::filesystem::path(std::string(fileName)), ".shvcard"));
    return name.empty() ? std::string("Imported Template") : name;
}

}  // namespace shelvora::library_cards
