#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include <zip.h>

#include "core/utils/xlsx_reader.h"
#include "core/utils/zip_memory_writer.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::uint16_t littleEndian16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::string numberedLine(std::size_t index) { return "<row r=\"" + std::to_string(index) + "\">line</row>\n"; }

TEST(ZipMemoryWriterTest, PiecesAreCompressedAsTheyComeAndReadBackWhole) {
    constexpr std::size_t kLines = 20000;
    std::string whole;
    for (std::size_t index = 0; index < kLines; ++index) whole += numberedLine(index);
    ZipMemoryEntry streamed{"big.xml", {}, true, 1, {}};
    streamed.pieces = [](std::size_t index, std::string& out) {
        if (index >= kLines) return false;
        out += numberedLine(index);
        return true;
    };
    const std::string bytes =
        writeZipInMemory({{"first.txt", "small", true, 9, {}}, streamed, {"last.txt", "", false}});
    XlsxReader reader(bytes);
    EXPECT_EQ(reader.fileEntryNames(), (std::vector<std::string>{"first.txt", "big.xml", "last.txt"}));
    EXPECT_EQ(reader.entryText("big.xml"), whole);
    EXPECT_EQ(reader.entryText("first.txt"), "small");
    EXPECT_EQ(reader.entryText("last.txt"), "");
    EXPECT_LT(bytes.size(), whole.size() / 5);

    // The size is known before the entry is written, so no entry needs the 64-bit extensions; the
    // flags tell the level (maximum for 9, fast for 1).
    std::vector<std::uint16_t> levelFlags;
    for (std::size_t at = bytes.find("PK\x03\x04"); at != std::string::npos; at = bytes.find("PK\x03\x04", at + 4)) {
        EXPECT_LE(littleEndian16(bytes, at + 4), 20u) << at;
        levelFlags.push_back(littleEndian16(bytes, at + 6) & 6u);
    }
    EXPECT_EQ(levelFlags, (std::vector<std::uint16_t>{2, 4, 0}));
}

TEST(ZipMemoryWriterTest, AFailureInsideThePiecesReachesTheCaller) {
    ZipMemoryEntry failing{"sheet.xml", {}, true, 1, {}};
    failing.pieces = [](std::size_t index, std::string& out) {
        if (index == 3) throw std::domain_error("row 3 is unreadable");
        out += "x";
        return index < 10;
    };
    try {
        writeZipInMemory({failing});
        FAIL() << "no failure";
    } catch (const std::domain_error& failure) {
        EXPECT_STREQ(failure.what(), "row 3 is unreadable");
    }

    // Pieces that fail only while the archive is written (not while counted) fail the same way.
    auto calls = std::make_shared<int>(0);
    ZipMemoryEntry late{"sheet.xml", {}, true, 1, {}};
    late.pieces = [calls](std::size_t index, std::string& out) {
        if (index == 0 && ++*calls == 2) throw std::domain_error("gone");
        out += "x";
        return index < 10;
    };
    EXPECT_THROW(writeZipInMemory({late}), std::domain_error);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
