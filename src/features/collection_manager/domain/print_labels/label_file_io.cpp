#include "features/collection_manager/domain/print_labels/label_file_io.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"

namespace shelvora::print_labels {
namespace {

struct TooDeep {};
struct NotJson {};

// String values at least this long are taken out of the text before it is parsed and put back
// whole: the JSON reader copies a string byte by byte, which for a file's embedded images (data
// URLs of up to 200 KiB each, up to 15 MiB in a card package) is most of the read.
constexpr std::size_t kLongStringBytes = 4096;

// True when the JSON reader takes these bytes inside a string as they are: UTF-8 as RFC 3629 has
// it (no overlong form, no surrogate, nothing past U+10FFFF) and no control character. Quotes and
// backslashes are not looked at: the caller's bytes have none.
bool plainJsonStringBytes(std::string_view bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        if (lead >= 0x20 && lead < 0x80) {
            ++at;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead == 0xE0) {
            extra = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            extra = 2;
        } else if (lead == 0xED) {
            extra = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            extra = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            extra = 3;
        } else if (lead == 0xF4) {
            extra = 3;
            high = 0x8F;
        } else {
            return false;  // a control character, a lone continuation byte or no lead byte of UTF-8
        }
        if (end - at <= extra || at[1] < low || at[1] > high) return false;
        for (int i = 2; i <= extra; ++i) {
            if (at[i] < 0x80 || at[i] > 0xBF) return false;
        }
        at += extra + 1;
    }
    return true;
}

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text with its long string values emptied (the keys stay), and those values by their place
// among the string values, first one 0. Only a value without escapes whose bytes the reader would
// take as they are is taken out, so the text that is parsed is valid exactly when the file is, and
// the values put back are the ones the reader would have made.
struct LongStringsApart {
    std::string rest;
    std::unordered_map<std::size_t, std::string> values;
};

LongStringsApart takeLongStringsApart(std::string_view text) {
    LongStringsApart apart;
    std::size_t ordinal = 0;
    std::size_t copied = 0;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t open = text.find('"', from);
        if (open == std::string_view::npos) break;
        // The closing quote: the next one not escaped. Each byte is looked at about twice, however
        // many escapes the string holds.
        bool escaped = false;
        std::size_t close = open + 1;
        std::size_t quote = text.find('"', close);
        while (quote != std::string_view::npos) {
            const std::size_t backslash = text.substr(close, quote - close).find('\\');
            if (backslash == std::string_view::npos) break;
            escaped = true;
            close += backslash + 2;  // past the escaped character
            if (close > quote) quote = text.find('"', close);  // that was the quote
        }
        close = quote;  // none: not closed, and the reader refuses the text
        if (close == std::string_view::npos) break;
        from = close + 1;
        std::size_t next = from;
        while (next < text.size() && isJsonBlank(text[next])) ++next;
        if (next < text.size() && text[next] == ':') continue;  // a key
        const std::size_t index = ordinal++;
        const std::string_view value = text.substr(open + 1, close - open - 1);
        if (escaped || value.size() < kLongStringBytes || !plainJsonStringBytes(value)) continue;
        apart.rest.append(text.substr(copied, open + 1 - copied));
        apart.values.emplace(index, std::string(value));
        copied = close;
    }
    if (!apart.values.empty()) apart.rest.append(text.substr(copied));
    return apart;
}

// Builds the parsed value as the reader's own tree builder does (a repeated key keeps its last
// value), refusing nesting past the limit while parsing and putting the long strings back.
class PortableTextBuilder {
public:
    PortableTextBuilder(Json& root, std::unordered_map<std::size_t, std::string>& longStrings)
        : _root(root), _longStrings(longStrings) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return place(Json(value)); }
    bool string(Json::string_t& value) {
        const auto found = _longStrings.find(_strings++);
        return place(Json(found == _longStrings.end() ? std::move(value) : std::move(found->second)));
    }
    bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& name) {
        requireDepth();
        _slot = &(*_open.back())[name];
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { throw NotJson(); }

private:
    // Copying, printing or freeing a value recurses once per level: a file of nested brackets
    // must be refused while it is parsed, before a value that deep exists.
    void requireDepth() const {
        if (_open.size() > static_cast<std::size_t>(kPortableLabelFileMaxDepth)) throw TooDeep();
    }
    Json* put(Json&& value) {
        requireDepth();
        if (_open.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json& container = *_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *_slot = std::move(value);
        return _slot;
    }
    bool place(Json&& value) {
        put(std::move(value));
        return true;
    }
    bool open(Json&& container) {
        _open.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        _open.pop_back();
        return true;
    }

    Json& _root;
    std::unordered_map<std::size_t, std::string>& _longStrings;
    std::vector<Json*> _open;
    Json* _slot = nullptr;
    std::size_t _strings = 0;
};

}  // namespace

Json parsePortableLabelText(std::string_view text, std::string_view invalidMessage) {
    LongStringsApart apart = takeLongStringsApart(text);
    const std::string_view parsedText = apart.values.empty() ? text : std::string_view(apart.rest);
    Json parsed;
    try {
        PortableTextBuilder builder(parsed, apart.values);
        if (!Json::sax_parse(parsedText.begin(), parsedText.end(), &builder)) throw NotJson();
    } catch (const TooDeep&) {
        throw LabelFormatError(std::string(invalidMessage));
    } catch (const NotJson&) {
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
