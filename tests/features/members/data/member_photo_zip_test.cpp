#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/services/image_codec.h"
#include "core/utils/xlsx_test_archive.h"
#include "features/members/data/member_photo_zip.h"
#include "features/members/fake_member_service.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

// A codec that reads "IMG <width>x<height>" pictures, whatever the file is called.
class PhotoTestCodec final : public ImageCodec {
public:
    class Picture final : public DecodedImage {
    public:
        explicit Picture(ImageSize size) : _size(size) {}
        ImageSize size() const override { return _size; }

    private:
        ImageSize _size;
    };
    std::optional<ImageSize> readSize(std::string_view bytes) const override {
        int width = 0, height = 0;
        if (std::sscanf(std::string(bytes.substr(0, 32)).c_str(), "IMG %dx%d", &width, &height) != 2) return std::nullopt;
        return ImageSize{width, height};
    }
    std::unique_ptr<DecodedImage> decode(std::string_view bytes) const override {
        const auto size = readSize(bytes);
        if (!size) return nullptr;
        ++decoded;
        return std::make_unique<Picture>(*size);
    }
    std::unique_ptr<DecodedImage> resize(const DecodedImage&, ImageSize) const override { return nullptr; }
    std::string encode(const DecodedImage&, ImageEncoding, int) const override { return {}; }
    mutable int decoded = 0;
};

std::string photoOfBytes(std::size_t bytes, int width = 100, int height = 100) {
    std::string picture = "IMG " + std::to_string(width) + "x" + std::to_string(height) + " ";
    picture.resize(bytes, 'x');
    return picture;
}

Member photoMember(const std::string& id, const std::string& card, const std::string& email = "") {
    Member member;
    member.id = id;
    member.fullName = "Member " + id;
    MemberFieldValue value;
    value.fieldKey = "library_card_number";
    value.value = card;
    value.displayValue = card;
    member.fieldValues.push_back(value);
    if (!email.empty()) member.email = email;
    return member;
}

class MemberPhotoZipTest : public ::testing::Test {
protected:
    std::filesystem::path archive(const testing::ZipEntries& entries) {
        const auto file = folder.path() / "photos.zip";
        std::ofstream(file, std::ios::binary) << testing::zipOf(entries, true, 1);
        return file;
    }
    std::map<std::string, std::vector<std::string>> issuesOf(const MemberPhotoZipValidation& validation) {
        std::map<std::string, std::vector<std::string>> issues;
        for (const auto& row : validation.rows) issues[row.fileName] = row.issues;
        return issues;
    }

    testing::TemporaryDirectory folder;
    PhotoTestCodec codec;
    std::vector<Member> members{photoMember("1", "M-001"), photoMember("2", "M-002", "rumi.das@example.org"),
                                photoMember("3", "m001")};
};

TEST_F(MemberPhotoZipTest, EachFileIsCheckedAndMatched) {
    const auto validation = validateMemberPhotoZip(
        archive({{"M-001.jpg", photoOfBytes(5242880)},
                 {"big/M-002.jpg", photoOfBytes(5242881)},
                 {"wide.png", photoOfBytes(200, 4097, 10)},
                 {"square/M-002.png", photoOfBytes(200, 4096, 4096)},
                 {"inner.zip", "PK"},
                 {"a..b.jpg", photoOfBytes(200)},
                 {"rumi.das@example.org.webp", photoOfBytes(200)},
                 {"notes.png", "plain text"},
                 {"x/Photo.JPG", photoOfBytes(200)},
                 {"y/photo.jpg", photoOfBytes(200)},
                 {"empty.jpg", ""},
                 {"stranger.jpg", photoOfBytes(200)},
                 {"folder/", ""}}),
        members, codec, {}, folder.path());
    using Issues = std::vector<std::string>;
    const auto issues = issuesOf(validation);
    EXPECT_EQ(validation.rows.size(), 12u);
    EXPECT_EQ(issues.at("M-001.jpg"), Issues{});
    EXPECT_EQ(issues.at("M-002.jpg"), (Issues{"File is over 5 MB"}));
    EXPECT_EQ(issues.at("wide.png"), (Issues{"Image dimensions are too large", "No matching member"}));
    EXPECT_EQ(issues.at("M-002.png"), Issues{});
    EXPECT_EQ(issues.at("inner.zip"), (Issues{"Nested ZIP is not allowed", "Unsupported format", "No matching member"}));
    EXPECT_EQ(issues.at("a..b.jpg"), (Issues{"Unsafe filename", "No matching member"}));
    EXPECT_EQ(issues.at("rumi.das@example.org.webp"), Issues{});  // a PNG-like picture named .webp
    EXPECT_EQ(issues.at("notes.png"), (Issues{"Corrupted image", "No matching member"}));
    EXPECT_EQ(issues.at("Photo.JPG"), (Issues{"Duplicate filename", "No matching member"}));
    EXPECT_EQ(issues.at("photo.jpg"), (Issues{"Duplicate filename", "No matching member"}));
    EXPECT_EQ(issues.at("empty.jpg"), (Issues{"Empty file", "No matching member"}));
    EXPECT_EQ(issues.at("stranger.jpg"), (Issues{"No matching member"}));

    // "M-001" and "m001" normalise differently; the earlier member keeps a shared key.
    const auto& first = validation.rows.front();
    ASSERT_TRUE(first.canProcess());
    EXPECT_EQ(first.member->id, "1");
    EXPECT_EQ(first.path->parent_path(), validation.folder);
    EXPECT_EQ(std::filesystem::file_size(*first.path), 5242880u);
    EXPECT_TRUE(first.path->filename().string().starts_with("m-001_"));
    EXPECT_EQ(validation.rows[6].member->id, "2");
    EXPECT_FALSE(validation.rows[2].path.has_value());
    // The 4097-pixel picture was refused from its header without being decoded.
    EXPECT_EQ(codec.decoded, 4);  // the stranger is decoded, then found unmatched

    removeMemberPhotoFolder(validation.folder);
    EXPECT_FALSE(std::filesystem::exists(validation.folder));
}

TEST_F(MemberPhotoZipTest, ArchivesBeyondTheLimitsAreRefusedBeforeUnpacking) {
    const auto file = archive({{"M-001.jpg", photoOfBytes(3000)}, {"M-002.jpg", photoOfBytes(3000)}});
    const auto refused = [&](MemberPhotoZipLimits limits) {
        try {
            validateMemberPhotoZip(file, members, codec, limits, folder.path());
        } catch (const MemberPhotoZipError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(refused({.maxArchiveBytes = 100}), "The ZIP is too large. Split the photos into smaller archives.");
    EXPECT_EQ(refused({.maxEntries = 1}), "The ZIP is too large. Split the photos into smaller archives.");
    EXPECT_EQ(refused({.maxUnpackedBytes = 5999}), "The ZIP is too large. Split the photos into smaller archives.");
    EXPECT_EQ(codec.decoded, 0);
    EXPECT_EQ(refused({}), "");

    EXPECT_THROW(validateMemberPhotoZip(folder.path() / "missing.zip", members, codec, {}, folder.path()),
                 MemberPhotoZipError);
    std::ofstream(folder.path() / "junk.zip") << "not a zip";
    try {
        validateMemberPhotoZip(folder.path() / "junk.zip", members, codec, {}, folder.path());
        FAIL() << "a broken archive was accepted";
    } catch (const MemberPhotoZipError& error) {
        EXPECT_STREQ(error.what(), "Unable to read the ZIP. Please choose a valid ZIP file.");
    }
}

TEST_F(MemberPhotoZipTest, ApplyGoesOnPastAFailedUploadAndRemovesEachCopy) {
    testing::FakeMemberService service(0);
    const auto validation = validateMemberPhotoZip(
        archive({{"M-001.jpg", photoOfBytes(300)}, {"M-002.png", photoOfBytes(300)}}),
        {photoMember("m2", "M-002"), photoMember("m1", "M-001")}, codec, {}, folder.path());
    ASSERT_TRUE(validation.rows[0].canProcess() && validation.rows[1].canProcess());
    const auto result = applyMemberPhotoRows(service, validation.rows);
    EXPECT_EQ(result.total, 2);
    EXPECT_EQ(result.success, 1);
    EXPECT_EQ(result.failed, 1);
    ASSERT_EQ(result.results.size(), 2u);
    EXPECT_EQ(result.results[0].message, "Image replaced.");
    EXPECT_EQ(result.results[1].status, "failed");
    EXPECT_EQ(result.results[1].message, "Upload refused.");
    ASSERT_EQ(service.photos.size(), 1u);
    EXPECT_EQ(service.photos[0].first, "m1");
    for (const auto& row : validation.rows) EXPECT_FALSE(std::filesystem::exists(*row.path));
    removeMemberPhotoFolder(validation.folder);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
