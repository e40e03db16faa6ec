#include "core/database/sqlite/modules/legacy_migration/legacy_row_fields.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>

#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"
#include "core/utils/text.h"

namespace shelvora::legacy_store {

const RowFields::Field* RowFields::find(std::string_view key) const {
    for (std::size_t i = 0; i < _count; ++i) {
        if (_fields[i].key == key) return &_fields[i];
    }
    return nullptr;
}

std::string RowFields::text(std::string_view key) const {
    const Field* field = find(key);
    if (field == nullptr) return {};
    if (const auto* text = std::get_if<std::string>(&field->value.storage())) {
        // A list or map is held as its compact text, which is the text the parsed value writes.
        return trim(*text);
    }
    return trimmedText(json(key));
}

Json RowFields::json(std::string_view key) const {
    const Field* field = find(key);
    if (field == nullptr) return nullptr;
    const auto& storage = field->value.storage();
    switch (field->type) {
        case Json::value_t::boolean: return std::get<std::int64_t>(storage) != 0;
        case Json::value_t::number_integer: return std::get<std::int64_t>(storage);
        case Json::value_t::number_unsigned: return static_cast<std::uint64_t>(std::get<std::int64_t>(storage));
        case Json::value_t::number_float: return std::get<double>(storage);
        case Json::value_t::string: return std::get<std::string>(storage);
        case Json::value_t::object:
        case Json::value_t::array: return Json::parse(std::get<std::string>(storage));
        default: return nullptr;
    }
}

std::uint64_t RowFields::newLayout() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

void RowFields::clear(bool object) {
    // A row (or the part of one read before it was read again whole) that kept the keys of the
    // row before left them all in place.
    if (!_keysKept) _previousCount = _count;
    _keysKept = true;
    _count = 0;
    _object = object;
}

void RowFields::set(std::string_view key, sqlite::Value value, Json::value_t type) {
    // The key on its slot of the layout differs from every key set before it in this row (the
    // layout's keys, all different), so no earlier slot holds it.
    if (_keysKept && _count < _previousCount && _fields[_count].key == key) {
        Field& field = _fields[_count++];
        field.value = std::move(value);
        field.type = type;
        return;
    }
    if (_keysKept) {
        _keysKept = false;
        _layout = newLayout();
    }
    for (std::size_t i = 0; i < _count; ++i) {
        if (_fields[i].key == key) {
            _fields[i].value = std::move(value);
            _fields[i].type = type;
            return;
        }
    }
    if (_count == _fields.size()) _fields.emplace_back();
    Field& field = _fields[_count++];
    field.key.assign(key);
    field.value = std::move(value);
    field.type = type;
}

void readRowFields(const Json& row, RowFields& out) {
    out.clear(row.is_object());
    if (!row.is_object()) return;
    for (auto it = row.begin(); it != row.end(); ++it) out.set(it.key(), boundValue(it.value()), it.value().type());
}

namespace {

// Reads one row's text as parse events: each top-level field is set as its value is read, and a
// list or map inside the row is built whole and set as its compact text, as boundValue gives it.
class RowFieldsReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    explicit RowFieldsReader(RowFields& out) : _out(out) {}

    // Whether the text held a value other than a map.
    bool notAnObject() const { return _notAnObject; }

    bool null() { return nested() ? _parser->null() : field(nullptr, Json::value_t::null); }
    bool boolean(bool value) { return nested() ? _parser->boolean(value) : field(value, Json::value_t::boolean); }
    bool number_integer(number_integer_t value) {
        return nested() ? _parser->number_integer(value)
                        : field(static_cast<long long>(value), Json::value_t::number_integer);
    }
    bool number_unsigned(number_unsigned_t value) {
        return nested() ? _parser->number_unsigned(value)
                        : field(static_cast<long long>(value), Json::value_t::number_unsigned);
    }
    bool number_float(number_float_t value, const string_t& text) {
        return nested() ? _parser->number_float(value, text) : field(value, Json::value_t::number_float);
    }
    bool string(string_t& value) {
        return nested() ? _parser->string(value) : field(std::move(value), Json::value_t::string);
    }
    bool binary(binary_t& value) { return nested() && _parser->binary(value); }
    bool key(string_t& key) {
        if (nested()) return _parser->key(key);
        _key = std::move(key);
        return true;
    }
    bool start_object(std::size_t size) {
        if (!_inRow && !nested()) {
            if (_read) return false;
            _inRow = true;
            return true;
        }
        return open(Json::value_t::object) && _parser->start_object(size);
    }
    bool end_object() {
        if (!nested()) {
            _inRow = false;
            _read = true;
            return true;
        }
        const bool ok = _parser->end_object();
        return ok && close();
    }
    bool start_array(std::size_t size) { return open(Json::value_t::array) && _parser->start_array(size); }
    bool end_array() { return nested() && _parser->end_array() && close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool nested() const { return _parser.has_value(); }

    bool field(sqlite::Value value, Json::value_t type) {
        if (!_inRow) {
            // A scalar where the row should be.
            _notAnObject = true;
            return false;
        }
        _out.set(_key, std::move(value), type);
        return true;
    }

    bool open(Json::value_t type) {
        if (!_inRow && !nested()) {
            _notAnObject = true;
            return false;
        }
        if (!nested()) {
            _nested = Json();
            _nestedType = type;
            _parser.emplace(_nested, false);
        }
        ++_depth;
        return true;
    }

    bool close() {
        if (--_depth > 0) return true;
        _parser.reset();
        _out.set(_key, _nested.dump(), _nestedType);
        return true;
    }

    RowFields& _out;
    std::string _key;
    bool _inRow = false;
    bool _read = false;
    bool _notAnObject = false;
    Json _nested;
    Json::value_t _nestedType = Json::value_t::null;
    std::optional<nlohmann::detail::json_sax_dom_parser<Json>> _parser;
    int _depth = 0;
};

// Most spooled rows are one map of plain fields: text (with the short escapes, not \u ones),
// whole numbers of at most 18 digits, true, false and null. Such a row is read here in one pass,
// giving the reader the events the parser would; at anything else (a \u escape, a fraction, a
// list or map, text that does not hold) it stops and the parser reads the row.
class PlainRowScanner {
public:
    PlainRowScanner(std::string_view text, RowFieldsReader& reader)
        : _at(text.data()), _end(text.data() + text.size()), _reader(reader) {}

    bool read() {
        skipSpace();
        if (!take('{')) return false;
        _reader.start_object(static_cast<std::size_t>(-1));
        skipSpace();
        if (!take('}')) {
            do {
                skipSpace();
                if (!text() || !_reader.key(_text)) return false;
                skipSpace();
                if (!take(':')) return false;
                skipSpace();
                if (!value()) return false;
                skipSpace();
            } while (take(','));
            if (!take('}')) return false;
        }
        _reader.end_object();
        skipSpace();
        return _at == _end;
    }

private:
    void skipSpace() {
        while (_at != _end && (*_at == ' ' || *_at == '\t' || *_at == '\n' || *_at == '\r')) ++_at;
    }

    bool take(char expected) {
        if (_at == _end || *_at != expected) return false;
        ++_at;
        return true;
    }

    bool text() {
        if (!take('"')) return false;
        _text.clear();
        const char* run = _at;
        while (_at != _end && *_at != '"') {
            const auto byte = static_cast<unsigned char>(*_at);
            if (byte < 0x20) return false;
            if (byte >= 0x80) {
                if (!utf8Character()) return false;
                continue;
            }
            if (byte != '\\') {
                ++_at;
                continue;
            }
            _text.append(run, _at);
            if (++_at == _end) return false;
            const char escaped = unescaped(*_at++);
            // \u escapes (and any unknown one) go to the parser.
            if (escaped == 0) return false;
            _text.push_back(escaped);
            run = _at;
        }
        if (_at == _end) return false;
        _text.append(run, _at);
        ++_at;
        return true;
    }

    static char unescaped(char escape) {
        switch (escape) {
            case '"': return '"';
            case '\\': return '\\';
            case '/': return '/';
            case 'b': return '\b';
            case 'f': return '\f';
            case 'n': return '\n';
            case 'r': return '\r';
            case 't': return '\t';
            default: return 0;
        }
    }

    // One well-formed UTF-8 character of two to four bytes, as the parser accepts them (ICU's rule:
    // no overlong forms, no surrogates, nothing past U+10FFFF).
    bool utf8Character() {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(_at);
        const auto available = std::min<std::ptrdiff_t>(_end - _at, 4);
        std::int32_t length = 0;
        UChar32 character = 0;
        U8_NEXT(bytes, length, static_cast<std::int32_t>(available), character);
        if (character < 0) return false;
        _at += length;
        return true;
    }

    bool word(std::string_view expected) {
        if (static_cast<std::size_t>(_end - _at) < expected.size() || std::string_view(_at, expected.size()) != expected) {
            return false;
        }
        _at += expected.size();
        return true;
    }

    bool number() {
        const bool negative = take('-');
        const char* digits = _at;
        std::uint64_t value = 0;
        while (_at != _end && *_at >= '0' && *_at <= '9') value = value * 10 + static_cast<std::uint64_t>(*_at++ - '0');
        const auto count = _at - digits;
        // No digits, a leading zero, more digits than a signed integer always holds, or a fraction.
        if (count == 0 || count > 18 || (*digits == '0' && count > 1)) return false;
        if (_at != _end && (*_at == '.' || *_at == 'e' || *_at == 'E')) return false;
        if (negative) return _reader.number_integer(-static_cast<std::int64_t>(value));
        return _reader.number_unsigned(value);
    }

    bool value() {
        if (_at == _end) return false;
        switch (*_at) {
            case '"': return text() && _reader.string(_text);
            case 't': return word("true") && _reader.boolean(true);
            case 'f': return word("false") && _reader.boolean(false);
            case 'n': return word("null") && _reader.null();
            default: return number();
        }
    }

    const char* _at;
    const char* _end;
    RowFieldsReader& _reader;
    std::string _text;
};

}  // namespace

bool readRowFieldsOfText(std::string_view text, RowFields& out) {
    out.clear();
    {
        RowFieldsReader reader(out);
        if (PlainRowScanner(text, reader).read()) return true;
    }
    out.clear();
    RowFieldsReader reader(out);
    if (Json::sax_parse(text, &reader)) return true;
    if (!reader.notAnObject()) return false;
    // Rows are maps; any other value is read whole, only to learn whether its text holds.
    out.clear(false);
    return !Json::parse(text, nullptr, false).is_discarded();
}

}  // namespace shelvora::legacy_store
