#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/utils/base64.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_image_source.h"
#include "features/collection_manager/domain/print_labels/label_template_package.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using print_labels::Json;

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";
const std::string kDataUrl = "data:image/png;base64," + base64Encode(kPngSignature + "pixels");

class LabelTemplatePackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("label-package-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string file(const std::string& name, std::size_t size, const std::string& head = kPngSignature) {
        const auto path = folder_ / name;
        std::string bytes = head;
        bytes.resize(size, 'x');
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    static Json imageTemplate(const Json& values) {
        Json elements = Json::array();
        int index = 0;
        for (const Json& value : values) {
            elements.push_back(Json{{"id", "img-" + std::to_string(index++)}, {"type", "static_image"}, {"value", value}});
        }
        return Json{{"id", "9"}, {"name", "Spine / Shelf (A4)"}, {"status", "active"}, {"design", {{"elements", elements}}}};
    }

    std::filesystem::path folder_;
};

TEST_F(LabelTemplatePackageTest, ExportsDataUrlsAndSmallPictureFiles) {
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));
    const std::string png = file("logo.png", 10000);
    Json labelTemplate = imageTemplate(Json::array({kDataUrl, png, "", "   "}));
    labelTemplate["design"]["elements"].push_back(Json{{"id", "t"}, {"type", "static_text"}, {"value", "x"}});
    const Json package = print_labels::portableLabelTemplatePackage(labelTemplate, now);
    EXPECT_EQ(package["schema"], "shelvora.print_label_package");
    EXPECT_EQ(package["version"], 1);
    EXPECT_EQ(package["exported_at"], "2026-01-01T00:00:00.000Z");
    EXPECT_FALSE(package["template"].contains("id"));
    EXPECT_FALSE(package["template"].contains("status"));
    EXPECT_EQ(package["template"]["label_type"], "barcode");
    ASSERT_EQ(package["resources"].size(), 2U);
    EXPECT_EQ(package["resources"][0]["data_url"], kDataUrl);
    EXPECT_EQ(package["resources"][1]["name"], "img-1");
    EXPECT_EQ(package["resources"][1]["source"], png);
    EXPECT_EQ(package["resources"][1]["data_url"].get<std::string>().rfind("data:image/png;base64,", 0), 0U);
    EXPECT_EQ(print_labels::templateExportFileName(labelTemplate), "Spine-Shelf-A4.shvlabel");
    EXPECT_EQ(print_labels::templateExportFileName(Json{{"name", "%%%"}}), "label-template.shvlabel");
    EXPECT_EQ(print_labels::templateExportFileName(Json::object()), "label-template.shvlabel");
}

TEST_F(LabelTemplatePackageTest, FileResourcesFollowSizeExtensionAndContent) {
    struct Case {
        std::string path;
        bool fails;
        std::string prefix;  // empty: no data_url
    };
    const std::string gif = "data:image/gif;base64,R0lGODlh";
    const Case cases[] = {
        {file("limit.png", 524288), false, "data:image/png;base64,"},
        {file("over.png", 524289), true, ""},
        {file("photo.JPEG", 100, "\xFF\xD8\xFF"), false, "data:image/jpeg;base64,"},
        {file("photo.jpg", 100, "\xFF\xD8\xFF"), false, "data:image/jpeg;base64,"},
        {file("pic.webp", 100, std::string("RIFF\0\0\0\0WEBP", 12)), false, "data:image/webp;base64,"},
        {file("noextension", 100), false, "data:image/png;base64,"},
        {file("secret.key", 100, "-----BEGIN PRIVATE KEY-----"), false, ""},
        {(folder_ / "missing.png").string(), false, ""},
        {gif, false, ""},
    };
    for (const auto& c : cases) {
        const Json element{{"id", "e"}, {"type", "static_image"}, {"value", c.path}};
        if (c.fails) {
            EXPECT_THROW(print_labels::portableLabelResourceForElement(element), print_labels::LabelFormatError);
            continue;
        }
        const Json resource = print_labels::portableLabelResourceForElement(element);
        if (c.prefix.empty()) {
            EXPECT_FALSE(resource.contains("data_url")) << c.path;
        } else {
            EXPECT_EQ(resource["data_url"].get<std::string>().rfind(c.prefix, 0), 0U) << c.path;
        }
    }
    try {
        print_labels::portableLabelTemplatePackage(imageTemplate(Json::array({file("big.png", 600000)})), {});
        FAIL() << "an oversized image must stop the export";
    } catch (const print_labels::LabelFormatError& error) {
        EXPECT_STREQ(error.what(), "Template image resource too large");
    }
}

TEST_F(LabelTemplatePackageTest, ImportRestoresImagesAndDropsForeignPaths) {
    const std::string later = "data:image/jpeg;base64,/9j/AA==";
    const Json package = Json::parse(R"({"schema":"shelvora.print_label_package","template":{
        "id":"abc","protected":true,"is_default":true,"status":"archived",
        "design":{"note":1,"elements":[
          {"id":"a","type":"static_image","value":"/home/sender/logo.png","asset_id":"x","asset_name":"Logo"},
          {"id":"b","type":"static_image","value":"C:/secret.key"},
          {"id":"c","type":"static_image","value":"/tmp/y.png"},
          {"id":"d","type":"data_text","binding":"title"},
          7]}},
        "resources":[
          {"element_id":"a","data_url":"data:image/png;base64,AAAA"},
          {"element_id":"a","source":")" + later + R"("},
          {"element_id":"c","data_url":"data:image/gif;base64,AAAA"},
          {"element_id":"zz","data_url":"data:image/png;base64,AAAA"},
          {"element_id":"","data_url":"data:image/png;base64,AAAA"},
          "noise"]})");
    const Json imported = print_labels::templateFromPortableLabelPackage(package, "spine-labels");
    EXPECT_TRUE(imported["id"].is_null());
    EXPECT_EQ(imported["name"], "spine-labels Copy");
    EXPECT_FALSE(imported["protected"]);
    EXPECT_FALSE(imported["is_default"]);
    EXPECT_EQ(imported["status"], "active");
    EXPECT_EQ(imported["design"]["note"], 1);
    const Json& elements = imported["design"]["elements"];
    ASSERT_EQ(elements.size(), 4U);
    EXPECT_EQ(elements[0]["value"], later);
    EXPECT_FALSE(elements[0].contains("asset_id"));
    EXPECT_FALSE(elements[0].contains("asset_name"));
    EXPECT_EQ(elements[1]["value"], "");
    EXPECT_EQ(elements[2]["value"], "");
    EXPECT_EQ(elements[3]["binding"], "title");

    Json blank = package;
    blank["template"]["name"] = "  ";
    EXPECT_EQ(print_labels::templateFromPortableLabelPackage(blank, "file")["name"], "Imported Label Template Copy");
    EXPECT_EQ(print_labels::templateFromPortableLabelPackage(package, " ")["name"], "Imported Label Template Copy");
}

TEST_F(LabelTemplatePackageTest, RefusesWhatIsNoPackage) {
    const char* invalid[] = {
        R"({"schema":"shelvora.print_label_template","template":{}})",
        R"({"template":{}})",
        R"({"schema":"shelvora.print_label_package","template":[]})",
        R"({"schema":"shelvora.print_label_package","template":{"design":{"elements":{}}}})",
    };
    for (const char* text : invalid) {
        try {
            print_labels::templateFromPortableLabelPackage(Json::parse(text), "x");
            FAIL() << text;
        } catch (const print_labels::LabelFormatError& error) {
            EXPECT_STREQ(error.what(), "Invalid label template package");
        }
    }
    EXPECT_THROW(print_labels::templateFromPortableLabelPackage(
                     Json::parse(R"({"schema":"shelvora.print_label_package","template":{"design":[]}})"), "x"),
                 print_labels::LabelShapeError);
}

TEST_F(LabelTemplatePackageTest, RoundTripKeepsTheDesignAndEmbedsTheFile) {
    const std::string png = file("stamp.png", 10000);
    const Json exported = print_labels::portableLabelTemplatePackage(imageTemplate(Json::array({kDataUrl, png})), {});
    const Json imported = print_labels::templateFromPortableLabelPackage(Json::parse(exported.dump(2)), "x");
    EXPECT_EQ(imported["name"], "Spine / Shelf (A4) Copy");
    EXPECT_EQ(imported["design"]["elements"][0]["value"], kDataUrl);
    const auto bytes = print_labels::labelBytesFromDataImage(imported["design"]["elements"][1]["value"].get<std::string>());
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 10000U);
    EXPECT_EQ(imported["canvas"], exported["template"]["canvas"]);
    EXPECT_EQ(imported["page_layout"], exported["template"]["page_layout"]);
}

TEST(LabelDataImageTest, AllowedDataUrlsAndPayloads) {
    const std::pair<const char*, bool> allowed[] = {
        {"data:image/png;base64,AAAA", true},  {" DATA:IMAGE/JPEG;BASE64,AAAA ", true},
        {"data:image/jpg;base64,AA==", true},  {"data:image/webp;base64,AAAA", true},
        {"data:image/gif;base64,AAAA", false}, {"data:image/png;base64,", false},
        {"data:image/png;base64,AA AA", false}, {"data:text/plain;base64,AAAA", false},
        {"/tmp/a.png", false},
    };
    for (const auto& [text, expected] : allowed) EXPECT_EQ(print_labels::isAllowedLabelDataImage(text), expected) << text;
    EXPECT_EQ(print_labels::labelBytesFromDataImage("DATA:IMAGE/PNG;BASE64,QUJD"), "ABC");
    EXPECT_FALSE(print_labels::labelBytesFromDataImage("data:image/png;base64,@@@").has_value());
    EXPECT_FALSE(print_labels::labelBytesFromDataImage("data:image/;base64,QUJD").has_value());
    EXPECT_FALSE(print_labels::labelImageBytes("data:image/png;base64,@@@").has_value());
    EXPECT_FALSE(print_labels::labelImageBytes("").has_value());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
