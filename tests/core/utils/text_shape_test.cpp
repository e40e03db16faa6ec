#include "core/utils/text_shape.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/utils/guarded_files.h"
#include "core/utils/search_text.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

namespace fs = std::filesystem;

// Longer than any stack a per-character recursion survives.
const std::string kHuge(1'000'000, 'a');

TEST(TextShape, EmailShapesAreReadInOnePass) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"ada@example.org", true},
        {"a@b.c", true},
        {"a.b@c.d.e", true},
        {"@example.org", false},
        {"ada@", false},
        {"ada@example", false},
        {"ada@.org", false},
        {"ada@org.", false},
        {"ada@@example.org", false},
        {"a@b@c.d", false},
        {"ada lovelace@example.org", false},
        {"ada@exa\tmple.org", false},
        {"", false},
        {kHuge + "@" + kHuge + "." + kHuge, true},
        {kHuge, false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text_shape::isEmailShape(text), expected) << text.substr(0, 40);
    }
    EXPECT_FALSE(text_shape::isEmailShape("ada<x>@example.org", "<>,;\""));
    EXPECT_TRUE(text_shape::isEmailShape("ada<x>@example.org"));
}

TEST(TextShape, DigitsDatesColoursKeysAndExtensions) {
    EXPECT_TRUE(text_shape::isDigits("12345", 5, 30));
    EXPECT_FALSE(text_shape::isDigits("1234", 5, 30));
    EXPECT_FALSE(text_shape::isDigits("12a45"));
    EXPECT_TRUE(text_shape::isDigits("", 0));
    EXPECT_TRUE(text_shape::isSignedDigits("-42", 18));
    EXPECT_FALSE(text_shape::isSignedDigits("+", 18));
    EXPECT_FALSE(text_shape::isSignedDigits(std::string(19, '9'), 18));
    EXPECT_TRUE(text_shape::isIsoDateShape("2026-02-31"));
    for (const char* bad : {"2026-2-03", "2026/02/03", "2026-02-031", "20260203", "abcd-ef-gh"}) {
        EXPECT_FALSE(text_shape::isIsoDateShape(bad)) << bad;
    }
    EXPECT_TRUE(text_shape::isHexColor("#0a7F72"));
    EXPECT_FALSE(text_shape::isHexColor("#0a7F7"));
    EXPECT_FALSE(text_shape::isHexColor("0a7F72x"));
    EXPECT_TRUE(text_shape::isWordKey("full_name_2"));
    EXPECT_FALSE(text_shape::isWordKey("full-name"));
    EXPECT_FALSE(text_shape::isWordKey(""));

    const std::vector<std::pair<std::string, std::string>> extensions = {
        {"PDF", "pdf"},         {".Mp3", "mp3"},        {"book.final.EPUB", "epub"}, {"a/b.pdf?token=1", "pdf"},
        {"archive.tar.gz", "gz"}, {"noextension", "noextension"}, {"x.toolongextension1", ""}, {"dir.d/file", ""},
        {kHuge, ""},            {"", ""},
    };
    for (const auto& [text, expected] : extensions) {
        EXPECT_EQ(text_shape::fileExtensionOf(text), expected) << text.substr(0, 40);
    }
}

TEST(TextShape, LengthsCountCharactersAndBlanksCollapse) {
    EXPECT_FALSE(text_shape::longerThan(std::string(255, 'a'), 255));
    EXPECT_TRUE(text_shape::longerThan(std::string(256, 'a'), 255));
    // Two bytes a letter: 200 letters are 400 bytes but within 255 characters.
    std::string bengali;
    for (int i = 0; i < 200; ++i) bengali += "\xE0\xA6\x95";
    EXPECT_FALSE(text_shape::longerThan(bengali, 255));
    EXPECT_EQ(text_shape::echoedValue(kHuge), std::string(80, 'a') + "...");
    EXPECT_EQ(text_shape::echoedValue("short"), "short");
    EXPECT_EQ(text_shape::echoedValue(bengali, 2), "\xE0\xA6\x95\xE0\xA6\x95...");
    EXPECT_EQ(text_shape::collapseBlanks("a \t b\n\nc"), "a b c");
    EXPECT_EQ(text_shape::collapseBlanks("a b  c\t\td", " \t", 2), "a b c d");
}

TEST(SearchText, SearchesAreCutAtTheirCharacterAndWordCapsWithoutControls) {
    struct Case {
        std::string name;
        std::string given;
        std::string expected;
    };
    std::string words;
    for (int i = 0; i < 5000; ++i) words += "w ";
    std::string thirtyTwo;
    for (int i = 0; i < 32; ++i) thirtyTwo += "w ";
    std::string arabic;
    for (int i = 0; i < 600; ++i) arabic += "\xD8\xA8";  // one two-byte letter
    const std::vector<Case> cases = {
        {"plain", "Ada Lovelace", "Ada Lovelace"},
        {"NUL and controls dropped", std::string("Ada\0Love\x01lace", 14), "AdaLovelace"},
        {"long text cut at 500", std::string(60'000, 'x'), std::string(500, 'x')},
        {"a million characters", kHuge, std::string(500, 'a')},
        {"5,000 words cut at 32", words, thirtyTwo},
        {"never inside a letter", arabic, arabic.substr(0, 1000)},
    };
    for (const auto& c : cases) EXPECT_EQ(boundedSearchText(c.given), c.expected) << c.name;
}

TEST(GuardedFiles, OnlyRegularFilesWithinTheCapAreRead) {
    testing::TemporaryDirectory temp;
    const fs::path plain = temp.path() / "p.png";
    std::ofstream(plain, std::ios::binary) << "12345";
    const fs::path fifo = temp.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = temp.path() / "link.png";
    fs::create_symlink(plain, link);

    using guarded_files::ReadRefusal;
    struct Case {
        std::string name;
        fs::path path;
        std::size_t cap;
        bool followLinks;
        std::optional<std::string> bytes;
        ReadRefusal refusal;
    };
    const std::vector<Case> cases = {
        {"a small file", plain, 5, false, "12345", ReadRefusal::Missing},
        {"one byte over the cap", plain, 4, false, std::nullopt, ReadRefusal::TooLarge},
        {"a device that never ends", "/dev/zero", 1024, true, std::nullopt, ReadRefusal::NotRegular},
        {"a FIFO with no writer", fifo, 1024, true, std::nullopt, ReadRefusal::NotRegular},
        {"a link when links are refused", link, 1024, false, std::nullopt, ReadRefusal::NotRegular},
        {"a link when links are followed", link, 1024, true, "12345", ReadRefusal::Missing},
        {"missing", temp.path() / "none", 1024, true, std::nullopt, ReadRefusal::Missing},
    };
    for (const auto& c : cases) {
        const auto read = guarded_files::readRegularFile(c.path, c.cap, c.followLinks);
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
        if (!c.bytes) EXPECT_EQ(read.refusal, c.refusal) << c.name;
    }

    // Stored paths are read only inside their folder, links out of it included.
    const fs::path folder = temp.path() / "profiles";
    fs::create_directories(folder);
    std::ofstream(folder / "own.png", std::ios::binary) << "own";
    fs::create_symlink(plain, folder / "out.png");
    EXPECT_EQ(guarded_files::readStoredFile(folder, folder / "own.png", 100), "own");
    EXPECT_FALSE(guarded_files::readStoredFile(folder, folder / "out.png", 100));
    EXPECT_FALSE(guarded_files::readStoredFile(folder, folder / ".." / "p.png", 100));
    EXPECT_FALSE(guarded_files::readStoredFile(folder, "/etc/passwd", 100));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
