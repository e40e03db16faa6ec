#include "core/database/legacy_migration/legacy_json_writer.h"

#include <gtest/gtest.h>

namespace shelvora::legacy_migration {
namespace {

std::string libraryText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The spool and the stored metadata texts must stay byte for byte what the library's writer gives:
// the bundle's digest and the published rows depend on it.
TEST(LegacyJsonWriter, WritesWhatTheLibraryWriterWrites) {
    std::string control;
    for (int c = 0; c < 0x20; ++c) control.push_back(static_cast<char>(c));
    const std::vector<Json> values = {
        nullptr,
        true,
        false,
        0,
        -42,
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<std::uint64_t>::max(),
        2.5,
        -0.1,
        1e300,
        "",
        "plain ASCII, with spaces/slashes",
        "quote \" and backslash \\ and DEL \x7F",
        control,
        "\xE0\xA6\x97\xE0\xA7\x80\xE0\xA6\xA4\xE0\xA6\xBE\xE0\xA6\x9E\xE0\xA7\x8D\xE0\xA6\x9C\xE0\xA6\xB2\xE0\xA6\xBF",
        "broken \xC3 UTF-8 \xFF\xFE tail",
        Json::binary({1, 2, 3}),
        Json::object(),
        Json::array(),
        Json{{"z", 1}, {"a", Json{{"nested \"key\"", Json::array({1, "two", nullptr, 3.25})}}}, {"\xC3", "x"}},
        Json{{"legacy", Json{{"itemAccn", "ACC\t001"}, {"rowid", 7}}}, {"date_precision", "date_only"}},
    };
    for (const auto& value : values) {
        EXPECT_EQ(legacyJsonText(value), libraryText(value)) << libraryText(value);
        std::string appended = "x";
        appendLegacyJson(appended, value);
        EXPECT_EQ(appended, "x" + libraryText(value));
    }
    EXPECT_EQ([] {
        std::string out;
        appendLegacyJsonString(out, "a\"b\nc");
        return out;
    }(), libraryText("a\"b\nc"));
}

}  // namespace
}  // namespace shelvora::legacy_migration
