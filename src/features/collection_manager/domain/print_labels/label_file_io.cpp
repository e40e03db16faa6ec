#include "features/collection_manager/domain/print_labels/label_file_io.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/utils/text.h"
#include "features/collection_manager/domain/print_labels/label_format_error.h"

namespace shelvora::print_labels {
namespace {

struct TooDeep {};

}  // namespace

Json parsePortableLabelText(std::string_view text, std::string_view invalidMessage) {
    // Copying, printing or freeing a value recurses once per level: a file of nested brackets
    // must be refused while it is parsed, before a value that deep exists.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t, Json&) {
        if (depth > kPortableLabelFileMaxDepth) throw TooDeep();
        return true;
    };
    Json parsed;
    try {
        parsed = Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const TooDeep&) {
        throw LabelFormatError(std::string(invalidMessage));
    } catch (const Json::exception&) {
        throw LabelFormatError(std::string(invalidMessage));
    }
    if (!parsed.is_object()) throw LabelFormatError(std::string(invalidMessage));
    return parsed;
}

Json readPortableLabelFile(const std::filesystem::path& file, std::string_view invalidMessage) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) throw std::runtime_error("The file cannot be read: " + error.message());
    if (size > kPortableLabelFileMaxBytes) throw LabelFormatError(std::string(invalidMessage));
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("The file cannot be opened.");
    std::string text;
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) throw std::runtime_error("The file cannot be read.");
    return parsePortableLabelText(text, invalidMessage);
}

std::string portableLabelFileText(const Json& package) {
    return package.dump(2, ' ', false, Json::error_handler_t::replace);
}

void writePortableLabelFile(const std::filesystem::path& file, const Json& package) {
    const std::string text = portableLabelFileText(package);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("The file cannot be written.");
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) throw std::runtime_error("The file cannot be written.");
}

std::string portableLabelFallbackName(const std::filesystem::path& file, std::string_view extension) {
    std::string name = file.filename().string();
    if (name.size() >= extension.size() &&
        toLowerAscii(std::string_view(name).substr(name.size() - extension.size())) == toLowerAscii(extension)) {
        name.resize(name.size() - extension.size());
    }
    return name;
}

}  // namespace shelvora::print_labels
