#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_element_values.h"
#include "core/domain/print_labels/label_image_source.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

TEST(LabelElementValuesTest, BindingsReadTheirRowKeys) {
    const Json row = Json::parse(R"({"title":"Gitanjali","accessionNumber":"no","accession_number":"A-1",
        "barcode":"B-9","isbn_10":"0140449264","status":"available","Title":null,"shelf_code":"S3","author":"  "})");
    const std::pair<const char*, const char*> cases[] = {
        {"title", "Gitanjali"},         {"accessionNumber", "A-1"},     {"barcode_value", "B-9"},
        {"barcodeValue", "B-9"},        {"isbn", "0140449264"},         {"copyStatus", "available"},
        {"copy_status", "available"},   {"Title", "-"},                 {"shelf_code", "S3"},
        {"author", "-"},                {"contributor", "-"},           {"subtitle", "-"},
    };
    for (const auto& [binding, value] : cases) EXPECT_EQ(print_labels::boundLabelValue(row, binding), value) << binding;
    EXPECT_EQ(print_labels::boundLabelValue(Json{{"barcode_value", ""}, {"barcode", "B"}}, "barcode_value"), "-");
    EXPECT_EQ(print_labels::boundLabelValue(Json{{"isbn_13", ""}, {"isbn_10", "X"}}, "isbn"), "-");
    EXPECT_EQ(print_labels::boundLabelValue(Json{{"title", " padded "}}, "title"), " padded ");
    EXPECT_EQ(print_labels::labelBarcodeValue(Json{{"barcode_value", " "}, {"accession_number", "A-7"}}), "A-7");
    EXPECT_EQ(print_labels::labelBarcodeValue(Json{{"barcode_value", " "}}), "-");
    EXPECT_EQ(print_labels::boundLabelValue(Json{{"title", 12}}, "title"), "12");
}

TEST(LabelElementValuesTest, ColoursOpacityAlignmentAndFit) {
    const print_labels::LabelColor teal{0x14 / 255.0, 0xB8 / 255.0, 0xA6 / 255.0};
    for (const char* text : {"#14B8A6", "14b8a6", "  #14b8A6 "}) {
        EXPECT_EQ(print_labels::labelColorFromHex(text, print_labels::kLabelBlack), teal) << text;
    }
    for (const Json& bad : {Json("#14B8A"), Json("teal"), Json("#14B8A6FF"), Json(nullptr), Json(5)}) {
        EXPECT_EQ(print_labels::labelColorFromHex(bad, print_labels::kLabelBlack), print_labels::kLabelBlack) << bad.dump();
    }
    EXPECT_FALSE(print_labels::nullableLabelColor(" ").has_value());
    EXPECT_EQ(print_labels::nullableLabelColor("navy"), print_labels::kLabelWhite);
    EXPECT_EQ(print_labels::nullableLabelColor("#ffff00"), (print_labels::LabelColor{1, 1, 0}));

    const std::pair<Json, double> opacities[] = {{0, 0.05}, {"0.5", 0.5}, {3, 1}, {"abc", 1}, {nullptr, 1}};
    for (const auto& [value, expected] : opacities) {
        EXPECT_DOUBLE_EQ(print_labels::labelElementOpacity(Json{{"opacity", value}}), expected) << value.dump();
    }
    EXPECT_DOUBLE_EQ(print_labels::labelElementOpacity(Json::object()), 1);
    EXPECT_DOUBLE_EQ(print_labels::labelElementNum(Json{{"w", " 12.5 "}}, "w", 20), 12.5);
    EXPECT_DOUBLE_EQ(print_labels::labelElementNum(Json{{"w", "x"}}, "w", 20), 20);
    EXPECT_EQ(print_labels::labelTextAlign("center"), print_labels::LabelTextAlign::Center);
    EXPECT_EQ(print_labels::labelTextAlign("Right"), print_labels::LabelTextAlign::Left);
    EXPECT_EQ(print_labels::labelImageFit("cover"), print_labels::LabelImageFit::Cover);
    EXPECT_EQ(print_labels::labelImageFit("fill"), print_labels::LabelImageFit::Fill);
    EXPECT_EQ(print_labels::labelImageFit(nullptr), print_labels::LabelImageFit::Contain);
}

TEST(LabelElementValuesTest, ImageFilesAreReadUpTo512KiB) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("label-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, std::size_t size) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'p');
        return path.string();
    };
    EXPECT_EQ(print_labels::labelImageBytes(" " + write("ok.png", 524288) + " ")->size(), 524288U);
    EXPECT_FALSE(print_labels::labelImageBytes(write("big.png", 600000)).has_value());
    EXPECT_FALSE(print_labels::labelImageBytes(write("empty.png", 0)).has_value());
    EXPECT_FALSE(print_labels::labelImageBytes((folder / "none.png").string()).has_value());
    EXPECT_FALSE(print_labels::labelImageBytes(folder.string()).has_value());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
