#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/print_labels/label_file_io.h"
#include "features/collection_manager/domain/print_labels/label_format_error.h"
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
