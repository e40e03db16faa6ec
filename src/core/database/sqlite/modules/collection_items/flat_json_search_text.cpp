#include "core/database/sqlite/modules/collection_items/flat_json_search_text.h"

#include <algorithm>
#include <vector>

#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool inRange(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the well-formed UTF-8 sequence at `at` (its first byte 0x80 or above), 0 when
// it is ill-formed: the parser refuses such a text.
std::size_t sequenceLength(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0; };
    const unsigned char lead = byte(0);
    const auto tail = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < count; ++i) {
            if (!inRange(byte(i), 0x80, 0xBF)) return false;
        }
        return true;
    };
    if (inRange(lead, 0xC2, 0xDF)) return tail(1, 2) ? 2 : 0;
    if (lead == 0xE0) return inRange(byte(1), 0xA0, 0xBF) && tail(2, 3) ? 3 : 0;
    if (inRange(lead, 0xE1, 0xEC) || inRange(lead, 0xEE, 0xEF)) return tail(1, 3) ? 3 : 0;
    if (lead == 0xED) return inRange(byte(1), 0x80, 0x9F) && tail(2, 3) ? 3 : 0;
    if (lead == 0xF0) return inRange(byte(1), 0x90, 0xBF) && tail(2, 4) ? 4 : 0;
    if (inRange(lead, 0xF1, 0xF3)) return tail(1, 4) ? 4 : 0;
    if (lead == 0xF4) return inRange(byte(1), 0x80, 0x8F) && tail(2, 4) ? 4 : 0;
    return 0;
}

class FlatReader {
public:
    explicit FlatReader(std::string_view text) : _text(text) {}
    // Keeps a view of the text: a temporary would be gone before it is read.
    explicit FlatReader(std::string&&) = delete;

    bool read(std::string& out) {
        if (!take('{')) return false;
        skipSpace();
        if (take('}')) return atEnd();
        std::vector<std::string_view> keys;
        while (true) {
            std::string_view key;
            if (!take('"') || !plainString(key)) return false;
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
            keys.push_back(key);
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            if (!value(out)) return false;
            skipSpace();
            if (take('}')) return atEnd();
            if (!take(',')) return false;
            skipSpace();
        }
    }

private:
    bool atEnd() {
        skipSpace();
        return _at == _text.size();
    }
    void skipSpace() {
        while (_at < _text.size() && isJsonSpace(_text[_at])) ++_at;
    }
    bool take(char c) {
        if (_at >= _text.size() || _text[_at] != c) return false;
        ++_at;
        return true;
    }
    bool literal(std::string_view word) {
        if (_text.substr(_at, word.size()) != word) return false;
        _at += word.size();
        return true;
    }

    // A string without escapes or control characters, the opening quote already taken.
    bool plainString(std::string_view& out) {
        const std::size_t begin = _at;
        while (_at < _text.size()) {
            const auto c = static_cast<unsigned char>(_text[_at]);
            if (c == '"') {
                out = _text.substr(begin, _at - begin);
                ++_at;
                return true;
            }
            if (c == '\\' || c < 0x20) return false;
            if (c < 0x80) {
                ++_at;
                continue;
            }
            const auto length = sequenceLength(_text, _at);
            if (length == 0) return false;
            _at += length;
        }
        return false;
    }

    // -?(0|[1-9][0-9]*) of at most 18 digits, not "-0": written back as it stands.
    bool plainInteger(std::string_view& out) {
        const std::size_t begin = _at;
        take('-');
        const std::size_t digits = _at;
        while (_at < _text.size() && _text[_at] >= '0' && _text[_at] <= '9') ++_at;
        const std::size_t count = _at - digits;
        if (count == 0 || count > 18 || (count > 1 && _text[digits] == '0')) return false;
        if (digits > begin && count == 1 && _text[digits] == '0') return false;
        if (_at < _text.size() && (_text[_at] == '.' || _text[_at] == 'e' || _text[_at] == 'E')) return false;
        out = _text.substr(begin, _at - begin);
        return true;
    }

    bool value(std::string& out) {
        if (_at >= _text.size()) return false;
        std::string_view part;
        const char c = _text[_at];
        if (c == '"') {
            ++_at;
            if (!plainString(part)) return false;
            part = trimView(part);
        } else if (c == 't' || c == 'f') {
            part = c == 't' ? "true" : "false";
            if (!literal(part)) return false;
        } else if (c == 'n') {
            return literal("null");
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            if (!plainInteger(part)) return false;
        } else {
            return false;
        }
        if (part.empty()) return true;
        if (!out.empty()) out += ' ';
        out += part;
        return true;
    }

    std::string_view _text;
    std::size_t _at = 0;
};

}  // namespace

bool readFlatJsonSearchText(std::string_view text, std::string& out) {
    out.clear();
    if (!FlatReader(text).read(out)) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace shelvora::collection
