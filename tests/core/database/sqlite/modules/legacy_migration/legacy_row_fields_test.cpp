#include <gtest/gtest.h>

#include "core/database/legacy_migration/legacy_json_writer.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_row_fields.h"
#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using legacy_store::RowFields;
using Json = nlohmann::ordered_json;

std::string describe(const RowFields& fields) {
    std::string out = fields.isObject() ? "object" : "not an object";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& field = fields[i];
        out += "\n" + field.key + " (" + std::to_string(static_cast<int>(field.type)) + ") = ";
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) {
                    out += "NULL";
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    out += "int " + std::to_string(value);
                } else if constexpr (std::is_same_v<T, double>) {
                    char text[40];
                    std::snprintf(text, sizeof text, "real %.17g", value);
                    out += text;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    out += "text '" + value + "'";
                } else {
                    out += "blob";
                }
            },
            field.value.storage());
    }
    return out;
}

// What the publication bound before it read rows from their text: the row parsed whole, then
// each field through boundValue.
std::string boundFromParsedRow(const std::string& text) {
    RowFields fields;
    legacy_store::readRowFields(Json::parse(text), fields);
    return describe(fields);
}

// The rows a spool holds are written by the bundle's own writer: invalid UTF-8 is replaced there.
std::string spooledLine(const Json& row) { return legacy_migration::legacyJsonText(row); }

TEST(LegacyRowFields, TheTextOfARowBindsWhatTheParsedRowBinds) {
    const std::vector<std::string> rows = {
        R"({"id":"c1","tenant_id":" org-1 ","title":"Plain","copies":3,"missing":null})",
        // Number forms: negative, beyond the signed range, zero with a sign, fractions and exponents.
        R"({"a":-42,"b":18446744073709551615,"c":9223372036854775807,"d":-0.0,"e":1.0,"f":1e3,"g":1.5E-7,)"
        R"("h":0.1,"i":123456789012345678901234567890,"j":true,"k":false})",
        // Escapes, surrogate pairs, a NUL, Bengali and Arabic text.
        R"({"t":"line\nbreak \"quoted\" \\ tab\t \u00e9 \ud83d\ude00 \u0000 end","bn":"রবীন্দ্রনাথ","ar":"مكتبة"})",
        // Lists and maps inside a row are bound as their compact text; spaces around them go.
        R"({"meta": {"b": [1, 2.50, {"x": null}], "a": "é", "n": {}}, "list": [ ], "tags":["a","b"], "last":"x"})",
        // A key given twice keeps its first place and takes its later value.
        R"({"a":1,"b":2,"a":"again","c":{"d":1,"d":2}})",
        // A row with no fields, and keys that are empty or need escaping.
        R"({})",
        R"({"":"empty key","k\"ey":"quoted key","sp ace":1})",
        // Not a map: read, but no fields.
        R"([1,2,{"a":3}])",
        R"("a text")",
        R"(42)",
        R"(null)",
        spooledLine(Json{{"id", "bad"}, {"title", std::string("caf\xC3\xA9 \xFF\xFE broken \xE0\xA4")}}),
        spooledLine(Json{{"nested", Json{{"name", std::string("\xC0\xAF")}, {"ok", 1}}}}),
        // Plain fields with spaces between them, whole numbers at and past the 18 digits read in
        // one pass, and a negative zero.
        " {\r\n \"a\" : -0 ,\t\"b\":0, \"c\":123456789012345678,\"d\":1234567890123456789,\"e\":-123456789012345678,"
        "\"f\":-1234567890123456789, \"g\" : true ,\"h\":false,\"i\":null, \"\":\"\"} \n",
        // The short escapes, and text in two, three and four bytes a character.
        R"({"meta":"{\"a\":\"b\\\\c\"}","e":"\/\b\f\n\r\t\\\"","bn":"রবীন্দ্রনাথ","ar":"مكتبة","x":"é😀ÿ"})",
        // Plain fields first, then one that is not: a \u escape, a fraction, a list.
        R"({"a":1,"b":"plain","c":"tab\tbreak \u00e9"})",
        R"({"a":1,"b":2.5,"c":-7})",
        R"({"a":1,"b":[1,"x"],"c":{"d":null}})",
    };
    RowFields fields;
    for (const auto& text : rows) {
        ASSERT_TRUE(legacy_store::readRowFieldsOfText(text, fields)) << text;
        EXPECT_EQ(describe(fields), boundFromParsedRow(text)) << text;
        // What the publication reads of a row's fields, as it read them from the parsed row.
        const Json parsed = Json::parse(text);
        if (!parsed.is_object()) continue;
        for (const auto& [key, value] : parsed.items()) {
            EXPECT_EQ(fields.text(key), legacy_store::fieldText(parsed, key)) << text << " " << key;
            EXPECT_EQ(fields.json(key), value) << text << " " << key;
        }
        EXPECT_EQ(fields.text("absent"), "");
        EXPECT_EQ(fields.json("absent"), Json());
    }
}

TEST(LegacyRowFields, TextThatIsNotOneJsonValueDoesNotRead) {
    RowFields fields;
    for (const std::string text : {"", "{", R"({"a":1)", R"({"a":1} x)", R"({"a":})", R"({"a":1,})", "{\"a\":\"\xFF\"}",
                                   R"({"a":[1,2})", R"({"a":{"b":1}]})", "{} {}", "[1] [2]",
                                   // Plain fields that do not hold.
                                   R"({"a":01})", R"({"a":-})", R"({"a":tru})", R"({"a":1 "b":2})", R"({"a":"x)",
                                   R"({"a":1}x)", R"({"a":nulls})", R"({a:1})", "{\"a\":\"x\ny\"}", R"({"a":"\x"})",
                                   R"({"a":"x\)", "{\"a\":\"\xC0\xAF\"}", "{\"a\":\"\xED\xA0\x80\"}",
                                   "{\"a\":\"\xF4\x90\x80\x80\"}", "{\"a\":\"\xE0\xA4\"}", "{\"a\":\"\xE0\x9F\xBF\"}",
                                   "{\"a\":\"\xF0\x8F\xBF\xBF\"}", "{\"a\":\"\xF8\x88\x80\x80\x80\"}"}) {
        EXPECT_FALSE(legacy_store::readRowFieldsOfText(text, fields)) << text;
        EXPECT_TRUE(Json::parse(text, nullptr, false).is_discarded()) << text;
    }
}

TEST(LegacyRowFields, EachRowReadIntoTheSameFieldsHoldsOnlyItsOwn) {
    RowFields fields;
    ASSERT_TRUE(legacy_store::readRowFieldsOfText(R"({"a":"long row","b":{"x":1},"c":3,"d":null})", fields));
    ASSERT_EQ(fields.size(), 4u);
    ASSERT_TRUE(legacy_store::readRowFieldsOfText(R"({"c":"short","a":2})", fields));
    EXPECT_EQ(describe(fields), boundFromParsedRow(R"({"c":"short","a":2})"));
    EXPECT_FALSE(fields.contains("b"));
    ASSERT_TRUE(legacy_store::readRowFieldsOfText("[1]", fields));
    EXPECT_FALSE(fields.isObject());
    EXPECT_EQ(fields.size(), 0u);
    legacy_store::readRowFields(Json{{"z", 1.5}}, fields);
    EXPECT_TRUE(fields.isObject());
    EXPECT_EQ(describe(fields), boundFromParsedRow(R"({"z":1.5})"));
}

std::vector<std::string> keysOf(const RowFields& fields) {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < fields.size(); ++i) keys.push_back(fields[i].key);
    return keys;
}

// A publication reuses the insert of the row before when the layout and size are the same: rows
// that differ in any key, its place or a repeat must never look the same.
TEST(LegacyRowFields, RowsWithTheSameLayoutAndSizeHaveTheSameKeys) {
    const std::vector<std::string> rows = {
        R"({"a":1,"b":"x","c":null})",
        R"({"a":2,"b":"y","c":true})",
        // Same size, a key changed, then keys in another order.
        R"({"a":1,"b":"x","d":null})",
        R"({"a":1,"d":"x","b":null})",
        // A repeated key: three keys read, two fields.
        R"({"a":1,"d":2,"a":3})",
        R"({"a":1,"d":2})",
        // Fewer keys, then as many as before again.
        R"({"a":1})",
        R"({"a":1,"d":2})",
        // A row read partly in one pass and then by the parser.
        R"({"a":1,"d":2.5})",
        R"({"a":1,"d":"é","e":[1]})",
        R"({"a":1,"d":2,"e":3})",
        R"([1])",
        R"({"a":1,"d":2,"e":3})",
        R"({"e":1,"d":2,"a":3})",
    };
    RowFields fields;
    std::vector<std::pair<std::pair<std::uint64_t, std::size_t>, std::vector<std::string>>> seen;
    for (const auto& text : rows) {
        ASSERT_TRUE(legacy_store::readRowFieldsOfText(text, fields)) << text;
        EXPECT_EQ(describe(fields), boundFromParsedRow(text)) << text;
        const std::pair<std::uint64_t, std::size_t> layout{fields.layout(), fields.size()};
        for (const auto& [earlier, keys] : seen) {
            if (earlier == layout) EXPECT_EQ(keysOf(fields), keys) << text;
        }
        seen.emplace_back(layout, keysOf(fields));
    }
    // Rows that repeat the keys of the row before, all or the first of them, keep its layout,
    // also when the parser reads them; another instance never shares it.
    ASSERT_TRUE(legacy_store::readRowFieldsOfText(R"({"a":1,"d":2,"e":3})", fields));
    const auto layout = fields.layout();
    for (const std::string text : {R"({"a":"x","d":null,"e":[1,2]})", R"({"a":"x"})", R"({"a":1,"d":2,"e":true})"}) {
        ASSERT_TRUE(legacy_store::readRowFieldsOfText(text, fields)) << text;
        EXPECT_EQ(fields.layout(), layout) << text;
    }
    RowFields other;
    ASSERT_TRUE(legacy_store::readRowFieldsOfText(R"({"a":1,"d":2,"e":3})", other));
    EXPECT_NE(other.layout(), layout);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
