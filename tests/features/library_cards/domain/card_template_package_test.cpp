#include <gtest/gtest.h>

#include <fstream>

#include "core/errors/errors.h"
#include "features/library_cards/domain/card_starters.h"
#include "features/library_cards/domain/card_template_package.h"
#include "features/library_cards/domain/library_cards_page_rules.h"
#include "support/fake_http_server.h"
#include "support/test_environment.h"

namespace shelvora::library_cards {
namespace {

using testing::FakeHttpResponse;

SystemTime exportTime() { return SystemTime(std::chrono::milliseconds(1773216930123)); }

CardTemplate withImages(std::vector<std::string> sources, std::vector<std::string> backSources = {}) {
    const auto images = [](const std::vector<std::string>& values, const std::string& prefix) {
        std::vector<CardElement> list{CardElement::forType(prefix + "text", "text")};
        for (std::size_t i = 0; i < values.size(); ++i) {
            list.push_back(CardElement::forType(prefix + "img-" + std::to_string(i), "static_image").copyWith({.value = values[i]}));
        }
        return makeCardElements(std::move(list));
    };
    return CardTemplate::userDefined("template-1", "Front Desk").copyWith({.elements = images(sources, "f-"),
                                                                            .backElements = images(backSources, "b-")});
}

std::string writeBytes(const std::filesystem::path& file, std::size_t size) {
    std::ofstream(file, std::ios::binary) << std::string(size, '\x7f');
    return file.string();
}

std::string failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// A PNG data URL whose payload decodes to `bytes` bytes.
std::string dataUrlOfBytes(std::size_t bytes) {
    const std::size_t padding = (3 - bytes % 3) % 3;
    return "data:image/png;base64," + std::string((bytes + 2) / 3 * 4 - padding, 'A') + std::string(padding, '=');
}

TEST(CardTemplatePackage, ResourcesFollowElementOrderWithFilesTypedByExtension) {
    testing::TemporaryDirectory folder;
    const std::string jpeg = writeBytes(folder.path() / "crest.JPG", kShvcardImageMaxBytes);
    const std::string png = writeBytes(folder.path() / "seal.bin", 10);
    const Json package = portableTemplatePackage(withImages({jpeg, ""}, {png}), exportTime(), {});
    EXPECT_EQ(package["file_type"], "shelvora.library_card_template");
    EXPECT_EQ(package["format_version"], 1);
    EXPECT_EQ(package["exported_at"], "2026-03-11T08:15:30.123000Z");
    ASSERT_EQ(package["resources"].size(), 2u);
    EXPECT_EQ(package["resources"][0]["element_id"], "f-img-0");
    EXPECT_EQ(package["resources"][0]["source"], jpeg);
    EXPECT_TRUE(package["resources"][0]["data_url"].get<std::string>().starts_with("data:image/jpeg;base64,"));
    EXPECT_TRUE(isAllowedShvcardDataImage(package["resources"][0]["data_url"].get<std::string>()));
    EXPECT_EQ(package["resources"][1]["element_id"], "b-img-0");
    EXPECT_TRUE(package["resources"][1]["data_url"].get<std::string>().starts_with("data:image/png;base64,"));
    // The template's own record keeps the values as they were.
    EXPECT_EQ(package["template"]["name"], "Front Desk");

    EXPECT_EQ(portableTemplatePackage(withImages({}), exportTime(), {})["resources"], Json::array());
}

TEST(CardTemplatePackage, ImagesThatCannotBeCarriedEndTheExport) {
    testing::TemporaryDirectory folder;
    const std::string big = writeBytes(folder.path() / "big.jpeg", kShvcardImageMaxBytes + 1);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {big, "Template image resource too large"},
        {dataUrlOfBytes(kShvcardImageMaxBytes + 1), "Invalid template image resource"},
        {"data:image/gif;base64,R0lGOD==", "Invalid template image resource"},
        {(folder.path() / "missing.png").string(), "Template image resource unavailable"},
        {"ftp://example.org/logo.png", "Template image resource unavailable"},
        // Plain http leaves this machine only over TLS.
        {"http://example.org/logo.png", "Template image resource unavailable"},
    };
    for (const auto& [source, message] : cases) {
        EXPECT_EQ(failureOf([&] { portableTemplatePackage(withImages({source}), exportTime(), downloadShvcardImageResource); }),
                  message)
            << source.substr(0, 60);
    }
    EXPECT_TRUE(isAllowedShvcardDataImage(dataUrlOfBytes(kShvcardImageMaxBytes)));
    // The cap holds for an upper-case scheme too.
    EXPECT_TRUE(isAllowedShvcardDataImage("DATA:IMAGE/PNG;BASE64," + dataUrlOfBytes(30).substr(22)));
    EXPECT_FALSE(isAllowedShvcardDataImage("DATA:IMAGE/PNG;BASE64," + dataUrlOfBytes(kShvcardImageMaxBytes + 1).substr(22)));
}

TEST(CardTemplatePackage, DownloadsCheckTypeStatusAndSize) {
    testing::FakeHttpServer server;
    const std::string exact(kShvcardImageMaxBytes, 'p');
    server.on("GET", "/png", [](const auto&) {
        return FakeHttpResponse::text(200, "png-bytes").withHeader("Content-Type", "image/png; charset=binary");
    });
    server.on("GET", "/gif", [](const auto&) { return FakeHttpResponse::text(200, "gif").withHeader("Content-Type", "image/gif"); });
    server.on("GET", "/gone", [](const auto&) { return FakeHttpResponse::text(404, "no").withHeader("Content-Type", "image/png"); });
    server.on("GET", "/exact", [&](const auto&) {
        return FakeHttpResponse::text(200, exact).withHeader("Content-Type", "image/webp").asChunked().inPieces(16384);
    });
    server.on("GET", "/over", [&](const auto&) {
        return FakeHttpResponse::text(200, exact + "x").withHeader("Content-Type", "image/jpeg").asChunked().inPieces(16384);
    });
    EXPECT_EQ(downloadShvcardImageResource(server.url("/png")), "data:image/png;base64,cG5nLWJ5dGVz");
    EXPECT_TRUE(downloadShvcardImageResource(server.url("/exact")).starts_with("data:image/webp;base64,"));
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"/gif", "Invalid template image resource"},
        {"/gone", "Template image resource unavailable"},
        {"/over", "Template image resource too large"},
    };
    for (const auto& [path, message] : refused) {
        EXPECT_EQ(failureOf([&] { downloadShvcardImageResource(server.url(path)); }), message) << path;
    }
}

TEST(CardTemplatePackage, ExportFileNames) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a:b/c?", "a-b-c-.shvcard"},
        {"  Front ::// Desk  ", "Front - Desk.shvcard"},
        {"Staff\tCard\n2026", "Staff-Card-2026.shvcard"},
        {"...", "Library Card Template.shvcard"},
        {"Card v2..", "Card v2.shvcard"},
        {"", "Library Card Template.shvcard"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(templateExportFileName(name), file) << name;
}

TEST(CardTemplatePackage, Validation) {
    const Json good = portableTemplatePackage(starterCardTemplates().front().copyAsUserDefined("t-1", "Good"), exportTime(), {});
    const auto edited = [&](const std::function<void(Json&)>& change) {
        Json package = good;
        change(package);
        return package;
    };
    const auto firstElement = [](Json& package) -> Json& {
        return package["template"]["template_json"]["sides"]["front"]["elements"][0];
    };
    struct Case {
        std::string what;
        Json package;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"as written", good, true},
        {"no file type or version", edited([](Json& p) { p.erase("file_type"); p.erase("format_version"); }), true},
        {"another file type", edited([](Json& p) { p["file_type"] = "shelvora.label_template"; }), false},
        {"version 2", edited([](Json& p) { p["format_version"] = 2; }), false},
        {"version text 1.0", edited([](Json& p) { p["format_version"] = "1.0"; }), false},
        {"version text 1", edited([](Json& p) { p["format_version"] = "1"; }), true},
        {"empty template", edited([](Json& p) { p["template"] = Json::object(); }), false},
        {"blank names", edited([](Json& p) {
             p["template"]["name"] = "  ";
             p["template"]["template_json"]["name"] = "";
         }), false},
        {"name only in template_json", edited([](Json& p) { p["template"].erase("name"); }), true},
        {"x a word", edited([&](Json& p) { firstElement(p)["x"] = "left"; }), false},
        {"w -1", edited([&](Json& p) { firstElement(p)["w"] = -1; }), false},
        {"w a word", edited([&](Json& p) { firstElement(p)["w"] = "wide"; }), true},
        {"unknown element type", edited([&](Json& p) { firstElement(p)["type"] = "video"; }), false},
        {"resources not a list", edited([](Json& p) { p["resources"] = Json::object(); }), false},
        {"resource without id", edited([](Json& p) { p["resources"] = Json::array({{{"data_url", ""}}}); }), false},
        {"resource with empty image", edited([](Json& p) { p["resources"] = Json::array({{{"element_id", "e"}, {"data_url", ""}}}); }), true},
        {"resource with a gif", edited([](Json& p) {
             p["resources"] = Json::array({{{"element_id", "e"}, {"data_url", "data:image/gif;base64,AAAA"}}});
         }), false},
    };
    for (const auto& c : cases) {
        const std::string failure = failureOf([&] { validateShvcardPackage(c.package); });
        EXPECT_EQ(failure, c.accepted ? "" : "Invalid template package") << c.what;
    }
}

TEST(CardTemplatePackage, ReadingPutsImagesBackAndDropsForeignPaths) {
    const std::string png = dataUrlOfBytes(30);
    CardTemplate source = withImages({"C:/Users/office/logo.png", "https://cdn.example.org/a.png", png}, {"/tmp/back.png"});
    Json package{{"template", source.toMap()},
                 {"resources", Json::array({{{"element_id", "f-img-1"}, {"data_url", ""}},
                                            {{"element_id", "b-img-0"}, {"source", png}},
                                            {{"element_id", "f-text"}, {"data_url", png}}})}};
    const CardTemplate read = templateFromPortablePackage(package, "template-99", "Imported");
    EXPECT_EQ(read.id, "template-99");
    EXPECT_EQ(read.name, "Imported");
    EXPECT_FALSE(read.isProtected);
    EXPECT_FALSE(read.isPersisted);
    const auto value = [](const CardElements& list, const std::string& id) {
        for (const auto& e : *list) {
            if (e.id == id) return e.value;
        }
        return std::string("?");
    };
    EXPECT_EQ(value(read.elements, "f-img-0"), "");  // a path of the other installation
    EXPECT_EQ(value(read.elements, "f-img-1"), "");  // an empty resource puts nothing back
    EXPECT_EQ(value(read.elements, "f-img-2"), png);
    EXPECT_EQ(value(read.elements, "f-text"), png);  // whatever the element's type
    EXPECT_EQ(value(read.backElements, "b-img-0"), png);
}

TEST(CardTemplatePackage, PackageFilesAndImportNames) {
    testing::TemporaryDirectory folder;
    const auto file = folder.path() / "card.shvcard";
    std::ofstream(file) << R"({"template": {"name": "X"}})";
    EXPECT_EQ(readShvcardPackageFile(file)["template"]["name"], "X");
    const std::vector<std::pair<std::string, std::size_t>> refused = {{"[1, 2]", 0}, {"not json", 0}, {"{}", kShvcardPackageMaxBytes + 1}};
    for (const auto& [text, size] : refused) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (size) out << std::string(size - text.size(), ' ');
        out.close();
        EXPECT_EQ(failureOf([&] { readShvcardPackageFile(file); }), "Invalid template package") << text;
    }
    std::filesystem::remove(file);

    EXPECT_EQ(importedTemplateName("Name.SHVCARD"), "Name");
    EXPECT_EQ(importedTemplateName("  .shvcard"), "Imported Template");
    const std::vector<CardTemplate> page = {CardTemplate::userDefined("a", "Name"), CardTemplate::userDefined("b", "name 2")};
    EXPECT_EQ(uniqueTemplateDraftName(page, importedTemplateName("Name.SHVCARD")), "Name 3");
}

}  // namespace
}  // namespace shelvora::library_cards
