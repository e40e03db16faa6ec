#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/utils/base64.h"
#include "features/collection_manager/domain/entry_dates.h"
#include "core/domain/collection/entry_image_value.h"
#include "features/collection_manager/domain/isbn_value.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(IsbnValueTest, ParsesCleansAndConverts) {
    struct Case {
        const char* typed;
        const char* input;
        const char* clean;
        const char* isbn10;
        const char* isbn13;
        const char* version;
    };
    const std::vector<Case> cases = {
        {"978-0-306-40615-7", "9780306406157", "9780306406157", "0306406152", "9780306406157", "13"},
        {"0-306-40615-2", "0306406152", "0306406152", "0306406152", "9780306406157", "10"},
        {"  0 8044 2957 x ", "080442957X", "080442957X", "080442957X", "9780804429573", "10"},
        {"ISBN 978 0 306 40615 7", "9780306406157", "9780306406157", "0306406152", "9780306406157", "13"},
        {"979-10-90636-07-1", "9791090636071", "9791090636071", "", "9791090636071", "13"},
        {" 978-0-306-40615-8 ", "978-0-306-40615-8", "9780306406158", "", "", ""},
        {"12345", "12345", "12345", "", "", ""},
        {"0X06406152", "0X06406152", "0X06406152", "", "", ""},
        {"978030640615X", "978030640615X", "978030640615X", "", "", ""},
        {"", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const IsbnValue isbn = parseIsbn(c.typed);
        EXPECT_EQ(isbn, (IsbnValue{c.input, c.clean, c.isbn10, c.isbn13, c.version}));
    }
    EXPECT_EQ(parseIsbn("0306406152").toJson().dump(),
              R"({"input":"0306406152","clean":"0306406152","isbn10":"0306406152","isbn13":"9780306406157","version":"10"})");
    EXPECT_EQ(isbn_rules::isbn13CheckDigit("978030640615"), 7);
    EXPECT_EQ(isbn_rules::convertIsbn13To10("9791090636071"), "");
}

TEST(IsbnValueTest, ReadsEveryStoredShape) {
    EXPECT_EQ(normalizeIsbnValue(Json{{"input", ""}, {"isbn13", "9780306406157"}}).version, "13");
    EXPECT_EQ(normalizeIsbnValue(Json{{"isbn10", "0306406152"}}).isbn13, "9780306406157");
    EXPECT_EQ(normalizeIsbnValue(Json{{"value", " 0306406152 "}}).version, "10");
    EXPECT_EQ(normalizeIsbnValue(Json{{"raw", "abc"}, {"isbn13", "9780306406157"}}).input, "abc");
    EXPECT_EQ(normalizeIsbnValue(Json("0306406152")).isbn13, "9780306406157");
    EXPECT_EQ(normalizeIsbnValue(Json(9780306406157LL)).version, "13");
    EXPECT_EQ(normalizeIsbnValue(Json()), IsbnValue{});
}

TEST(EntryDatesTest, ReadsOnlyRealLeadingDates) {
    const std::vector<std::pair<const char*, std::optional<CalendarDate>>> cases = {
        {"2024-03-05", CalendarDate{2024, 3, 5}},
        {" 2024-03-05T10:00:00Z", CalendarDate{2024, 3, 5}},
        {"2024-02-29", CalendarDate{2024, 2, 29}},
        {"2023-02-29", std::nullopt},
        {"2024-13-45", std::nullopt},
        {"05/03/2024", std::nullopt},
        {"2024-3-5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, date] : cases) EXPECT_EQ(parseEntryIsoDate(text), date) << text;
    EXPECT_EQ(formatEntryIsoDate({987, 3, 7}), "0987-03-07");
}

TEST(EntryDatesTest, ShownFormAndPickerStart) {
    EXPECT_EQ(formatDateForField("2024-03-05", "d/m/Y"), "05/03/2024");
    EXPECT_EQ(formatDateForField("2024-03-05", "Y-m-d"), "2024-03-05");
    EXPECT_EQ(formatDateForField("2024-13-45", "d/m/Y"), "2024-13-45");
    EXPECT_EQ(formatDateForField("  ", "d/m/Y"), "");

    const CalendarDate today{2026, 12, 17};
    EXPECT_EQ(entryPickerInitialDate("2024-03-05", today), (CalendarDate{2024, 3, 5}));
    EXPECT_EQ(entryPickerInitialDate("2024-13-45", today), today);
    EXPECT_EQ(entryPickerInitialDate("", today), today);
    EXPECT_EQ(entryPickerInitialDate("1750-06-01", today), kEntryFirstPickableDate);
    EXPECT_EQ(entryPickerInitialDate("2400-06-01", today), kEntryLastPickableDate);
}

TEST(EntryImageValueTest, ReadsPictureAndSource) {
    EXPECT_FALSE(readEntryImageValue(Json{{"url", "  "}}).hasPicture());
    EXPECT_EQ(readEntryImageValue(Json(" https://x.test/a.jpg ")).source, "https://x.test/a.jpg");
    EXPECT_EQ(readEntryImageValue(Json{{"bytes", Json::array({1, 2, 255})}}).bytes, std::string("\x01\x02\xff", 3));
    EXPECT_EQ(readEntryImageValue(Json{{"dataUrl", "data:x"}, {"url", "https://a"}}).source, "https://a");
    EXPECT_EQ(readEntryImageValue(Json{{"storagePath", "covers/a.webp"}}).source, "covers/a.webp");
    EXPECT_FALSE(readEntryImageValue(Json::object()).hasPicture());

    EXPECT_EQ(entryImageExtension("cover.final.PNG"), "PNG");
    EXPECT_EQ(entryImageExtension("cover"), "cover");
    const Json picked = pickedImageValue("a.png", "abc");
    EXPECT_EQ(picked["size"], 3);
    EXPECT_TRUE(picked["bytes"].is_binary());
    EXPECT_EQ(cameraImageValue("xy", 1700000000123)["name"], "item-camera-1700000000123.jpg");
}

TEST(EntryImageValueTest, DataUrlsAndLocalFilesInsideTheDataFolder) {
    EXPECT_EQ(bytesFromDataUrl("data:image/png;base64," + base64Encode("PNG")), "PNG");
    EXPECT_FALSE(bytesFromDataUrl("data:image/png;base64,@@@"));
    EXPECT_FALSE(bytesFromDataUrl("data:text/plain;base64," + base64Encode("x")));

    const auto root = std::filesystem::temp_directory_path() / "shelvora_entry_image_test";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "data" / "covers");
    std::ofstream(root / "data" / "covers" / "a.png") << "png";
    std::ofstream(root / "outside.png") << "png";
    const auto data = root / "data";

    EXPECT_TRUE(localImageFile("covers/a.png", data));
    EXPECT_TRUE(localImageFile((data / "covers" / "a.png").string(), data));
    EXPECT_TRUE(localImageFile("file://" + (data / "covers" / "a.png").string(), data));
    EXPECT_FALSE(localImageFile("covers/missing.png", data));
    EXPECT_FALSE(localImageFile("../outside.png", data));
    EXPECT_FALSE(localImageFile((root / "outside.png").string(), data));
    EXPECT_FALSE(localImageFile("file://server/share/a.png", data));
    EXPECT_FALSE(localImageFile("https://x.test/covers/a.png", data));
    std::filesystem::remove_all(root);

    EXPECT_TRUE(isEntryHttpsAddress(" HTTPS://x.test/a.jpg"));
    EXPECT_FALSE(isEntryHttpsAddress("http://x.test/a.jpg"));
}

TEST(EntryImageValueTest, PlaceholdersFollowTheMaterialKey) {
    using Icon = MaterialTypeImageFallback::Icon;
    EXPECT_EQ(materialTypeImageFallback("Rare_Book", false).icon, Icon::Book);
    EXPECT_EQ(materialTypeImageFallback("rarebook", false).icon, Icon::Generic);
    EXPECT_EQ(materialTypeImageFallback("journal", true).foreground, 0x67E8F9u);
    EXPECT_EQ(materialTypeImageFallback("thesis", false).icon, Icon::Periodical);
    EXPECT_DOUBLE_EQ(materialTypeImageFallback("map", true).backgroundAlpha, 0.18);
    EXPECT_DOUBLE_EQ(materialTypeImageFallback("seed_kit", true).backgroundAlpha, 0.08);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
