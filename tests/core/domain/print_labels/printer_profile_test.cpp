#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/printer_profile.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;
using print_labels::kPointsPerMm;

TEST(PrinterProfileTest, PageFormatsFollowPaperAndOrientationInAnyCase) {
    const std::tuple<Json, double, double> cases[] = {
        {Json::object(), 210, 297},
        {Json{{"page_size", "50MM ROLL"}}, 50, 297},
        {Json{{"page_size", "roll 60mm"}}, 60, 297},
        {Json{{"page_size", "Roll 80mm"}, {"page_orientation", "Landscape"}}, 297, 80},
        {Json{{"page_size", "Letter"}}, 215.9, 279.4},
        {Json{{"page_size", "B5"}}, 210, 297},
        {Json{{"page_size", "A4"}, {"page_orientation", "LANDSCAPE"}}, 297, 210},
    };
    for (const auto& [settings, width, height] : cases) {
        const Json profile{{"profile_json", settings}};
        const auto format = print_labels::printerProfilePageFormat(&profile);
        EXPECT_NEAR(format.widthPt, width * kPointsPerMm, 1e-6) << settings.dump();
        EXPECT_NEAR(format.heightPt, height * kPointsPerMm, 1e-6) << settings.dump();
    }
    const auto none = print_labels::printerProfilePageFormat(nullptr);
    EXPECT_DOUBLE_EQ(none.heightPt, 841.8897637795277);
    const Json noSettings{{"name", "x"}};
    EXPECT_DOUBLE_EQ(print_labels::printerProfilePageFormat(&noSettings).widthPt, 210 * kPointsPerMm);
}

TEST(PrinterProfileTest, ProfileFilesRoundTripWithoutIdOrDefault) {
    const Json profile{{"id", "p1"}, {"name", "Zebra / 300"}, {"is_default", true},
                       {"profile_json", {{"dpi", 300}, {"x_offset_mm", 1.5}, {"unknown", "kept"}}}};
    const Json package = print_labels::portablePrinterProfilePackage(profile, {});
    EXPECT_EQ(package["schema"], "shelvora.print_label_printer_profile");
    EXPECT_FALSE(package["profile"].contains("id"));
    EXPECT_FALSE(package["profile"]["is_default"]);
    const Json back = print_labels::printerProfileFromPortablePackage(Json::parse(package.dump(2)), "file");
    EXPECT_EQ(back.dump(), R"({"name":"Zebra / 300","is_default":false,"profile_json":{"dpi":300,"x_offset_mm":1.5,"unknown":"kept"}})");
    EXPECT_EQ(print_labels::printerProfileExportFileName(profile), "Zebra-300.shvprinter");
    EXPECT_EQ(print_labels::printerProfileExportFileName(Json::object()), "label-printer-profile.shvprinter");
    EXPECT_EQ(print_labels::portablePrinterProfilePackage(Json::object(), {})["profile"]["name"], "Label Printer Profile");

    const Json bare = print_labels::printerProfileFromPortablePackage(Json{{"profile_json", {{"dpi", 203}}}}, " roll ");
    EXPECT_EQ(bare["name"], "roll");
    EXPECT_EQ(bare["profile_json"]["dpi"], 203);
    EXPECT_EQ(print_labels::printerProfileFromPortablePackage(Json{{"profile", Json::object()}}, "")["name"],
              "Label Printer Profile");
    for (const char* text : {R"({"profile":"text"})", R"({"schema":"shelvora.print_label_printer_profile"})", "[]"}) {
        try {
            print_labels::printerProfileFromPortablePackage(Json::parse(text), "x");
            FAIL() << text;
        } catch (const print_labels::LabelFormatError& error) {
            EXPECT_STREQ(error.what(), "Invalid label printer profile package");
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
