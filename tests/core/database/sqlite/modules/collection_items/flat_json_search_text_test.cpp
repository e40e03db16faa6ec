#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/flat_json_search_text.h"

namespace shelvora::collection {
namespace SHELVORA_UNIT_ID {
namespace {

// Texts the quick reading takes must give what the full reading of the document gives; the others
// are left to the parser, whose answer (jsonSearchText) stays what it was.
TEST(FlatJsonSearchText, TakesFlatObjectsAndGivesWhatTheParserGives) {
    const std::vector<std::pair<std::string, std::string>> taken{
        {R"({"condition":"Good","lendingRestriction":"No Restriction","remarks":"Copy 7"})",
         "Good No Restriction Copy 7"},
        {R"({ "a" : "  padded  " ,"b":"" , "c":null, "d":true, "e":false })", "padded true false"},
        {R"({"price":120,"count":-3,"zero":0})", "120 -3 0"},
        {R"({"remarks":"বই ভালো","note":"كتاب"})", "বই ভালো كتاب"},
        {R"({})", ""},
        {R"({"a":"   "})", ""},
    };
    for (const auto& [text, expected] : taken) {
        std::string out;
        ASSERT_TRUE(readFlatJsonSearchText(text, out)) << text;
        EXPECT_EQ(out, expected) << text;
        EXPECT_EQ(out, flattenSearchText(Json::parse(text)).value_or("")) << text;
        EXPECT_EQ(jsonSearchText(Json(text)).value_or(""), expected) << text;
    }

    const std::vector<std::string> left{
        R"({"a":{"b":"c"}})",           R"({"a":["b"]})",        R"({"a":"x\"y"})",
        R"({"a\u0062":"c"})",           R"({"a":1.5})",          R"({"a":1e3})",
        R"({"a":-0})",                  R"({"a":007})",          R"({"a":12345678901234567890})",
        R"({"a":"x","a":"y"})",         R"({"a":"x",})",         R"({"a":"x"} tail)",
        R"({"a":"x")",                  R"(["a"])",              "{\"a\":\"tab\there\"}",
        "{\"a\":\"\xC3\x28\"}",         "{\"a\":\"\xED\xA0\x80\"}", R"({"a":tru})",
        "{\"a\":\"x\"\f}",              R"({a:"x"})",
    };
    for (const auto& text : left) {
        std::string out;
        EXPECT_FALSE(readFlatJsonSearchText(text, out)) << text;
    }
    // What the parser gives for some of them.
    EXPECT_EQ(jsonSearchText(Json(R"({"a":{"b":"c"},"d":1.5,"e":-0})")), "c 1.5 0");
    EXPECT_EQ(jsonSearchText(Json(R"({"a":"x","a":"y"})")), "y");
    EXPECT_EQ(jsonSearchText(Json(R"({"a":"x"} tail)")), R"({"a":"x"} tail)");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::collection
