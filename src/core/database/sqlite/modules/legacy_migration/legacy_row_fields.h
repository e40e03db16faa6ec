#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

namespace shelvora::legacy_store {

using Json = nlohmann::ordered_json;

// One bundle row as the values its insert binds: each field's key and boundValue, in the row's
// key order. Filled from a parsed row, or straight from the row's JSON text without building the
// parsed row first (a spooled row is read once and never used as a whole). One instance serves
// row after row: its keys and texts keep their room.
class RowFields {
public:
    struct Field {
        std::string key;
        sqlite::Value value;
        // The kind of JSON value the field held: lists and maps are bound as their compact text.
        Json::value_t type = Json::value_t::null;
    };

    // Whether the row is a map; a row that is not has no fields.
    bool isObject() const { return _object; }
    std::size_t size() const { return _count; }
    const Field& operator[](std::size_t index) const { return _fields[index]; }
    Field& operator[](std::size_t index) { return _fields[index]; }
    const Field* find(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // What fieldText gives for the field of the parsed row: trimmed text, empty when absent or null.
    std::string text(std::string_view key) const;
    // The field's value as the parsed row holds it; null when absent.
    Json json(std::string_view key) const;

    // Starts a new row.
    void clear(bool object = true);
    // Sets the key's value, in place when the row already has the key (the later value of a
    // repeated key wins, as in a parsed row).
    void set(std::string_view key, sqlite::Value value, Json::value_t type);
    // Two rows read with the same layout and size have the same keys in the same order. Rows of a
    // list mostly repeat the keys of the row before: those keep its layout, so that their insert
    // is found again without a comparison of every key. Keys change only through set.
    std::uint64_t layout() const { return _layout; }

private:
    static std::uint64_t newLayout();

    std::vector<Field> _fields;
    std::size_t _count = 0;
    bool _object = false;
    // The keys of slots [0, _previousCount) are those of the row that made the layout, all
    // different, and stay while the layout does; while _keysKept each key of this row so far fell
    // on its slot there.
    std::size_t _previousCount = 0;
    bool _keysKept = false;
    std::uint64_t _layout = newLayout();
};

// The fields of a parsed row.
void readRowFields(const Json& row, RowFields& out);
// The fields of one row's JSON text, with the values a parse of the text and readRowFields would
// give. False when the text is not one JSON value; a value that is not a map gives no fields.
bool readRowFieldsOfText(std::string_view text, RowFields& out);

}  // namespace shelvora::legacy_store
