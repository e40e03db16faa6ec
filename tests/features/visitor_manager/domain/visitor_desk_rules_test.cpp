#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/utils/base64.h"
#include "features/visitor_manager/domain/visitor_desk_rules.h"
#include "support/test_environment.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using namespace visitor_desk;

TEST(VisitorDeskRules, WholeNumbersAndDurationsReadOnlyIntegerTexts) {
    const struct {
        Json value;
        long long number;
    } cases[] = {{3900, 3900}, {"3900", 3900}, {" 42 ", 42}, {"-7", -7}, {nullptr, 0}, {"", 0},
                 {12.5, 0},    {"12.5", 0},    {3.0, 0},     {"3.0", 0}, {true, 0},   {"12a", 0}};
    for (const auto& c : cases) EXPECT_EQ(asInt(c.value), c.number) << c.value.dump();

    const auto parts = [](const Json& seconds) {
        const auto p = durationParts(seconds);
        return std::to_string(p.hours) + "h " + std::to_string(p.minutes) + "m";
    };
    EXPECT_EQ(parts(3900), "1h 5m");
    EXPECT_EQ(parts(59), "0h 0m");
    EXPECT_EQ(parts(nullptr), "0h 0m");
    EXPECT_EQ(parts("12.5"), "0h 0m");
    EXPECT_EQ(parts(90061), "25h 1m");
}

TEST(VisitorDeskRules, APageTakesItsMapsAndTheTotalOrThePaginationTotal) {
    const Json page{{"items", Json::array({Json{{"id", "v1"}}, 5, "x", Json{{"id", "v2"}}})},
                    {"pagination", {{"total", 40}}}};
    const auto items = pageItems(page);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]["id"], "v2");
    EXPECT_EQ(pageTotal(page), 40);
    EXPECT_EQ(pageTotal(Json{{"total", "7"}, {"pagination", {{"total", 40}}}}), 7);
    EXPECT_EQ(pageTotal(Json::object()), 0);
    EXPECT_TRUE(pageItems(Json{{"items", nullptr}}).empty());
}

TEST(VisitorDeskRules, AScannedCodeNamesTheVisibleIdInAnyCaseAndTheIdExactly) {
    const Json card{{"id", "m-1"}, {"member_visible_id", "LIB-0042"}, {"full_name", "Rahim"}};
    const Json other{{"id", "M-2"}, {"member_visible_id", "LIB-0099"}, {"full_name", "Karim"}};
    EXPECT_TRUE(isExactScanMatch(" lib-0042 ", card));
    EXPECT_TRUE(isExactScanMatch("M-2", other));
    EXPECT_FALSE(isExactScanMatch("m-2", other));
    EXPECT_FALSE(isExactScanMatch("", Json{{"id", ""}}));

    // Exact match first, wherever it stands.
    EXPECT_EQ(resolveVisitorScanMember("LIB-0099", {card, other})->at("id"), "M-2");
    // No exact match: the only candidate, else none.
    EXPECT_EQ(resolveVisitorScanMember("m-2", {other})->at("id"), "M-2");
    EXPECT_FALSE(exactScanMember("m-2", {other}).has_value());
    EXPECT_FALSE(resolveVisitorScanMember("Ra", {card, other}).has_value());
    EXPECT_FALSE(resolveVisitorScanMember("  ", {card}).has_value());

    EXPECT_EQ(scanPermission(card), "visitors.entry.record");
    EXPECT_EQ(scanPermission(Json{{"open_visit_id", "v-9"}}), "visitors.exit.record");
    EXPECT_EQ(scanPermission(Json{{"open_visit_id", nullptr}}), "visitors.entry.record");
}

TEST(VisitorDeskRules, PicturesComeOnlyFromSmallDataImagesHttpsAndTheDataFolder) {
    TemporaryDirectory folder;
    const auto inside = folder.path() / "photos" / "m1.png";
    std::filesystem::create_directories(inside.parent_path());
    std::ofstream(inside) << "png";
    const auto outside = folder.path() / "elsewhere.png";
    std::ofstream(outside) << "png";
    const std::vector<std::filesystem::path> folders{folder.path() / "photos"};

    const std::string encoded = base64Encode("picture bytes");
    EXPECT_EQ(imageSource("data:image/png;base64," + encoded, folders).kind, ImageSource::Kind::Data);
    EXPECT_EQ(imageSource("data:image/png;base64," + encoded, folders).bytes, "picture bytes");
    EXPECT_EQ(imageSource("data:image/png;base64,@@not base64@@", folders).kind, ImageSource::Kind::None);
    EXPECT_EQ(imageSource("data:image/png," + encoded, folders).kind, ImageSource::Kind::None);
    // Over 1 MiB of Base64 is not decoded at all.
    const std::string large(kMaxDataImageBase64 + 4, 'A');
    EXPECT_EQ(imageSource("data:image/png;base64," + large, folders).kind, ImageSource::Kind::None);
    EXPECT_EQ(imageSource("https://cdn.example.org/m1.png", folders).kind, ImageSource::Kind::Web);
    EXPECT_EQ(imageSource("http://cdn.example.org/m1.png", folders).kind, ImageSource::Kind::None);
    EXPECT_EQ(imageSource(inside.string(), folders).kind, ImageSource::Kind::File);
    EXPECT_EQ(imageSource(outside.string(), folders).kind, ImageSource::Kind::None);
    EXPECT_EQ(imageSource((folder.path() / "photos" / ".." / "elsewhere.png").string(), folders).kind,
              ImageSource::Kind::None);
    EXPECT_EQ(imageSource("", folders).kind, ImageSource::Kind::None);

    // The first picture key that is not null wins, even when it is empty.
    EXPECT_EQ(memberImageText(Json{{"profile_image", "b"}, {"member_image", " a "}}), "a");
    EXPECT_EQ(memberImageText(Json{{"profile_image_url", ""}, {"profile_image", "b"}}), "");
    EXPECT_EQ(memberImageText(Json{{"profile_image_url", nullptr}, {"profile_image", "b"}}), "b");
}

TEST(VisitorDeskRules, PurposesAndNamesAsTheDeskShowsThem) {
    ASSERT_EQ(purposeKeys().size(), 10u);
    EXPECT_EQ(purposeKeys().front(), "reading");
    EXPECT_EQ(purposeShown("computer_internet"), "computer internet");
    EXPECT_EQ(purposeShown(nullptr), "—");
    EXPECT_EQ(visitName(Json{{"member_name", "Rahim"}, {"guest_name", "G"}}), "Rahim");
    EXPECT_EQ(visitName(Json{{"member_name", nullptr}, {"guest_name", ""}}), "");
    EXPECT_EQ(visitName(Json::object()), "—");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
