#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utils/ordered_json_parse.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A map of `count` members "k0".."k<count-1>", then `extra` (members text, may be empty).
std::string wideObject(int count, const std::string& extra) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + extra + "}";
}

// Every text reads as the library's own parse reads it: the same value, member order and number
// kinds (the dump tells 1 from 1.0 and keeps the order), or discarded where it fails.
TEST(OrderedJsonParse, ReadsEveryTextAsTheLibraryDoes) {
    const std::vector<std::string> texts = {
        R"({"b":1,"a":{"z":[1,2.5,-3,18446744073709551615,1e400],"y":null},"c":"x\u00e9\n"})",
        R"({"a":1,"b":2,"a":3})",                       // a repeated key: first place, last value
        R"({"a":{"x":1},"b":[],"a":{"y":2}})",          // a repeated key holding maps
        R"([{"k":true},{"k":false},[],{}])",
        R"("text")", "42", "-0", "0.0", "null", " \n{} ",
        wideObject(40, ""),                             // wider than the pairwise key check
        wideObject(40, R"(,"k3":"again")"),             // and a repeat found by sorting
        wideObject(16, R"(,"k15":"again")"),
        "", "{", R"({"a":})", R"({"a":1} x)", "[1,]", R"({"a" 1})", "nul", R"("\ud800")",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        const Json expected = Json::parse(text, nullptr, false);
        const Json parsed = parseOrderedJson(text);
        ASSERT_EQ(parsed.is_discarded(), expected.is_discarded());
        if (expected.is_discarded()) continue;
        EXPECT_EQ(parsed, expected);
        EXPECT_EQ(parsed.dump(), expected.dump());
    }
}

TEST(OrderedJsonParse, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    const Json parsed = parseOrderedJson(R"({"a":1,"b":2,"a":3})");
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed.dump(), R"({"a":3,"b":2})");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
