#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "core/domain/print_labels/label_format_error.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using print_labels::kInvalidTemplatePackage;

std::filesystem::path writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

// An object padded with spaces to exactly `size` bytes.
std::string paddedObject(std::size_t size) {
    std::string text = "{\"a\":1}";
    text.insert(1, size - text.size(), ' ');
    return text;
}

TEST(LabelFileIoTest, TheSizeLimitIsCheckedBeforeReading) {
    testing::TemporaryDirectory dir;
    const auto exact = writeText(dir.path() / "exact.shvlabel", paddedObject(print_labels::kPortableLabelFileMaxBytes));
    EXPECT_EQ(print_labels::readPortableLabelFile(exact, kInvalidTemplatePackage)["a"], 1);
    const auto over = writeText(dir.path() / "over.shvlabel", paddedObject(print_labels::kPortableLabelFileMaxBytes + 1));
    try {
        print_labels::readPortableLabelFile(over, kInvalidTemplatePackage);
        FAIL() << "a file over the limit was read";
    } catch (const print_labels::LabelFormatError& error) {
        EXPECT_STREQ(error.what(), "Invalid label template package");
    }
    EXPECT_THROW(print_labels::readPortableLabelFile(dir.path() / "missing.shvlabel", kInvalidTemplatePackage), std::runtime_error);
}

TEST(LabelFileIoTest, OnlyAJsonObjectWithinTheNestingLimitIsAccepted) {
    const std::string deep = std::string(2'000'000, '[') + std::string(2'000'000, ']');
    const std::string deepInObject = "{\"a\":" + std::string(65, '[') + std::string(65, ']') + "}";
    const std::string fine = "{\"a\":" + std::string(60, '[') + std::string(60, ']') + "}";
    for (const std::string& text : {std::string("[1,2]"), std::string("\"x\""), std::string("{nope"), deep, deepInObject,
                                    std::string("{\"a\":NaN}")}) {
        EXPECT_THROW(print_labels::parsePortableLabelText(text, kInvalidTemplatePackage), print_labels::LabelFormatError)
            << text.substr(0, 20);
    }
    EXPECT_NO_THROW(print_labels::parsePortableLabelText(fine, kInvalidTemplatePackage));
}

TEST(LabelFileIoTest, LongStringsReadExactlyAsTheJsonReaderReadsThem) {
    // Long string values (embedded images) are read apart from the rest of the text: every case
    // must give the JSON reader's own value, or be refused where it refuses.
    const std::string big(5000, 'Q');
    const std::string other = std::string(6000, 'w') + "/+=";
    const std::string cases[] = {
        "{\"a\":\"" + big + "\",\"b\":[\"" + other + "\",\"x\",{\"c\":\"" + big + "z\"}],\"n\":1.5}",
        "{\"" + big + "\":\"" + other + "\", \"k\" :\n\"" + big + "\"}",
        "{\"a\":\"" + big + "\",\"a\":\"short\",\"b\":\"short\",\"b\":\"" + other + "\"}",
        "{\"a\":\"" + big + "\\/" + big + "\",\"b\":\"x\\\"" + other + "\\\\\",\"c\":\"" + big + "\"}",
        "{\"a\":\"" + big + "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\x7F\"}",
        "{\"a\":\"" + big + "\x01\"}",
        "{\"a\":\"" + big + "\xC0\xAF\"}",
        "{\"a\":\"" + big + "\xED\xA0\x80\"}",
        "{\"a\":\"" + big + "\xF4\x90\x80\x80\"}",
        "{\"a\":\"" + big + "\xE2\x82\"}",
        "{\"a\":\"" + big + "\x80\"}",
        "{\"a\":\"" + big,
        "{\"a\":\"" + big + "\\",
        "{\"a\":\"" + big + "\"} x",
        "{\"a\":\"" + big + "\" : 1}",
        "{\"a\":[\"" + big + "\" \"" + big + "\"]}",
        "{\"a\":" + std::string(63, '[') + "\"" + big + "\"" + std::string(63, ']') + "}",
        "{\"a\":" + std::string(64, '[') + "\"" + big + "\"" + std::string(64, ']') + "}",
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string& text = cases[i];
        const Json expected = Json::parse(text, nullptr, false);
        const bool tooDeep = text.find(std::string(64, '[')) != std::string::npos;
        if (expected.is_discarded() || tooDeep) {
            EXPECT_THROW(print_labels::parsePortableLabelText(text, kInvalidTemplatePackage), print_labels::LabelFormatError)
                << "case " << i;
        } else {
            EXPECT_EQ(print_labels::parsePortableLabelText(text, kInvalidTemplatePackage), expected) << "case " << i;
        }
    }
}

TEST(LabelFileIoTest, ExportsAreTwoSpaceUtf8AndFallbackNamesLoseTheExtension) {
    testing::TemporaryDirectory dir;
    const Json package{{"name", "Étiquette"}, {"n", {{"x", 1}}}};
    print_labels::writePortableLabelFile(dir.path() / "a.shvlabel", package);
    std::ifstream in(dir.path() / "a.shvlabel", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\n  \"name\": \"Étiquette\",\n  \"n\": {\n    \"x\": 1\n  }\n}");
    EXPECT_EQ(print_labels::portableLabelFallbackName("/x/Spine.SHVLABEL", ".shvlabel"), "Spine");
    EXPECT_EQ(print_labels::portableLabelFallbackName("/x/Spine.txt", ".shvlabel"), "Spine.txt");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
