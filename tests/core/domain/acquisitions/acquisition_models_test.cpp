#include "core/domain/acquisitions/acquisition_models.h"

#include <gtest/gtest.h>

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(AcquisitionMinorAmount, ReadsTypedAmountsIntoMinorUnits) {
    struct Case {
        const char* text;
        std::optional<long long> minor;
    };
    const std::vector<Case> cases = {
        {"12", 1200},
        {" 12.5 ", 1250},
        {"0.05", 5},
        {"007.10", 710},
        {"0", 0},
        {"10000000000000", 1'000'000'000'000'000LL},
        {"00000000000000000010000000000000", 1'000'000'000'000'000LL},
        {"12.", std::nullopt},
        {".5", std::nullopt},
        {"1,000", std::nullopt},
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"1.234", std::nullopt},
        {"", std::nullopt},
        {"1e3", std::nullopt},
        {"10000000000000.01", std::nullopt},
        {"10000000000001", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(acquisitionMinorAmount(c.text), c.minor) << '"' << c.text << '"';
}

TEST(AcquisitionFingerprint, IgnoresKeyOrderAndBlanksButNotListOrderOrTypes) {
    Json ba = Json::object();
    ba["b"] = Json{{"y", 1}, {"x", " two "}};
    ba["a"] = Json::array({1, 2});
    Json ab = Json::object();
    ab["a"] = Json::array({1, 2});
    ab["b"] = Json{{"x", "two"}, {"y", 1}};
    EXPECT_EQ(acquisitionFingerprint(ba), acquisitionFingerprint(ab));
    EXPECT_EQ(acquisitionFingerprint(ab), R"({"a":[1,2],"b":{"x":"two","y":1}})");

    EXPECT_NE(acquisitionFingerprint(Json{{"a", Json::array({1, 2})}}),
              acquisitionFingerprint(Json{{"a", Json::array({2, 1})}}));
    EXPECT_NE(acquisitionFingerprint(Json{{"a", 5}}), acquisitionFingerprint(Json{{"a", "5"}}));
    // Keys sort by code point: upper case before lower case, Bengali after Latin.
    Json mixed = Json::object();
    mixed["\xe0\xa6\x95"] = 1;
    mixed["b"] = 2;
    mixed["B"] = 3;
    EXPECT_EQ(acquisitionFingerprint(mixed), "{\"B\":3,\"b\":2,\"\xe0\xa6\x95\":1}");
}

TEST(AcquisitionFingerprint, NormalisesListsElementByElement) {
    const Json value = {{"lines", Json::array({Json{{"t", " a "}, {"q", 1}}, " x ", nullptr, true})}};
    EXPECT_EQ(normalizeAcquisitionValue(value).dump(), R"({"lines":[{"q":1,"t":"a"},"x",null,true]})");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
