#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_value_readers.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

struct NumberCase {
    Json value;
    Json expected;  // null: the default
};

TEST(LabelValueReadersTest, NumbersReadLenientlyAndKeepTheirKind) {
    const NumberCase cases[] = {
        {12, 12},           {12.5, 12.5},     {"62.5", 62.5},   {" 7 ", 7},       {"0x1A", 26},
        {"-0x10", -16},     {"1e2", 100.0},   {"-2", -2},       {"+3", 3},        {".5", 0.5},
        {"abc", nullptr},   {"", nullptr},    {"NaN", nullptr}, {"Infinity", nullptr},
        {"-Infinity", nullptr}, {"1e999", nullptr}, {true, nullptr}, {nullptr, nullptr},
        {Json::array(), nullptr}, {"1.2.3", nullptr}, {"--1", nullptr}, {"0x", nullptr},
    };
    for (const auto& c : cases) {
        const Json read = print_labels::lenientNumberAt(Json{{"k", c.value}}, "k", 99);
        const Json expected = c.expected.is_null() ? Json(99) : c.expected;
        EXPECT_EQ(read.dump(), expected.dump()) << c.value.dump();
    }
    EXPECT_EQ(print_labels::lenientNumberAt(Json::array(), "k", 5), 5);
    EXPECT_EQ(print_labels::lenientNumberAt(Json::object(), "k", 5), 5);
    EXPECT_TRUE(print_labels::lenientNumberAt(Json{{"k", "3"}}, "k", 0).is_number_integer());
}

TEST(LabelValueReadersTest, FlagsReadTrueOnlyForTrueNonZeroAndTrueOrOneText) {
    const std::pair<Json, bool> cases[] = {
        {true, true},    {1, true},     {2, true},        {2.5, true},     {"1", true},
        {" TRUE ", true}, {false, false}, {0, false},     {0.0, false},    {"0", false},
        {"yes", false},  {"false", false}, {nullptr, false}, {Json::object(), false},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(print_labels::lenientFlagAt(Json{{"k", value}}, "k"), expected) << value.dump();
    }
    EXPECT_FALSE(print_labels::lenientFlagAt(Json::object(), "k"));
}

TEST(LabelValueReadersTest, FileStemsKeepSafeCharactersOnly) {
    EXPECT_EQ(print_labels::portableLabelFileStem("  Spine / Shelf (A4) ", "x"), "Spine-Shelf-A4");
    EXPECT_EQ(print_labels::portableLabelFileStem("a_b.c-d", "x"), "a_b.c-d");
    EXPECT_EQ(print_labels::portableLabelFileStem("***", "fallback"), "fallback");
    EXPECT_EQ(print_labels::portableLabelFileStem("--a--", "x"), "a");
    EXPECT_EQ(print_labels::portableLabelFileStem("কার্ড 1", "x"), "1");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
