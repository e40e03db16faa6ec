#include <gtest/gtest.h>

#include <fstream>

#include "core/printing/account_document/account_document_images.h"
#include "core/utils/base64.h"
#include "support/test_environment.h"

namespace shelvora::account_document {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class AccountDocumentImagesTest : public ::testing::Test {
protected:
    AccountDocumentImagesTest() {
        std::filesystem::create_directories(_folder.root() / "data" / "branding");
        write(_folder.root() / "data" / "branding" / "sign.png", "SIGN");
        write(_folder.root() / "outside.png", "SECRET");
        _local.dataFolder = _folder.root() / "data";
        _cloud.cloud = true;
        _cloud.cloudBaseUrl = "https://api.shelvora.test/v1/";
        _cloud.cachedDownload = [this](std::string_view url, std::string_view key) {
            fetched.emplace_back(std::string(url), std::string(key));
            write(_folder.root() / "cached.png", "REMOTE");
            return std::optional<std::filesystem::path>(_folder.root() / "cached.png");
        };
    }
    static void write(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    testing::IsolatedDataFolder _folder;
    ImageSource _local;
    ImageSource _cloud;
    std::vector<std::pair<std::string, std::string>> fetched;
};

TEST_F(AccountDocumentImagesTest, ReferencesFollowTheMode) {
    const Json settings = {{"organization_logo_url", "https://x/logo.png"}, {"signature_image_reference", " sig.png "}};
    const Json document = {{"snapshot", {{"signature_image_url", "/files/sig.png"}}}};
    EXPECT_EQ(accountDocumentLogoReference(document, settings, std::string(" /data/logo.png "), false), "/data/logo.png");
    EXPECT_EQ(accountDocumentLogoReference(document, settings, std::string("local"), true), "https://x/logo.png");
    EXPECT_EQ(accountDocumentImageReference(document, settings, "signature", true), "/files/sig.png");
    EXPECT_EQ(accountDocumentImageReference(document, settings, "signature", false), "sig.png");
    EXPECT_EQ(accountDocumentImageReference({}, settings, "signature", true), "sig.png");
    EXPECT_EQ(accountDocumentImageReference({}, settings, "stamp", true), "");
    EXPECT_EQ(resolveAccountDocumentCloudReference("/files/sig.png?v=2", "https://api.shelvora.test/v1/x"),
              "https://api.shelvora.test/files/sig.png?v=2");
}

TEST_F(AccountDocumentImagesTest, DataUrisDecodeOnlyWithBase64) {
    const std::string png = std::string("\x89PNG", 4);
    EXPECT_EQ(resolveAccountDocumentImage("data:image/png;base64," + base64Encode(png), "k", _local), png);
    EXPECT_EQ(resolveAccountDocumentImage("data:image/png,plain", "k", _local), std::nullopt);
    EXPECT_THROW(resolveAccountDocumentImage("data:image/png;base64,***", "k", _local), std::runtime_error);
}

TEST_F(AccountDocumentImagesTest, LocalFilesAreReadOnlyInsideTheDataFolderInLocalMode) {
    const auto data = _folder.root() / "data";
    EXPECT_EQ(resolveAccountDocumentImage((data / "branding" / "sign.png").string(), "k", _local), "SIGN");
    EXPECT_EQ(resolveAccountDocumentImage("branding/sign.png", "k", _local), "SIGN");
    EXPECT_EQ(resolveAccountDocumentImage("file://" + (data / "branding" / "sign.png").string(), "k", _local), "SIGN");
    for (const std::string refused : {(_folder.root() / "outside.png").string(), std::string("../outside.png"),
                                      "file://" + (_folder.root() / "outside.png").string(),
                                      std::string("branding/missing.png")}) {
        EXPECT_EQ(resolveAccountDocumentImage(refused, "k", _local), std::nullopt) << refused;
    }
    // A cloud answer naming a local file reads nothing (a path beginning with "/" is the service's).
    _cloud.dataFolder = data;
    EXPECT_EQ(resolveAccountDocumentImage("file://" + (data / "branding" / "sign.png").string(), "k", _cloud),
              std::nullopt);
    EXPECT_EQ(resolveAccountDocumentImage("branding/sign.png", "k", _cloud), std::nullopt);
    EXPECT_EQ(resolveAccountDocumentImage("https://api.shelvora.test/sig.png", "k", _local), std::nullopt);
    EXPECT_TRUE(fetched.empty());
}

TEST_F(AccountDocumentImagesTest, CloudImagesComeOnlyFromTheServiceHostOverHttps) {
    EXPECT_EQ(resolveAccountDocumentImage("/files/sig.png", "org-financial-signature", _cloud), "REMOTE");
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0], (std::pair<std::string, std::string>{"https://api.shelvora.test/files/sig.png",
                                                               "org-financial-signature"}));
    for (const char* refused : {"http://api.shelvora.test/sig.png", "https://elsewhere.test/sig.png",
                                "//elsewhere.test/sig.png", "https://api.shelvora.test:8443/sig.png"}) {
        EXPECT_EQ(resolveAccountDocumentImage(refused, "k", _cloud), std::nullopt) << refused;
    }
    EXPECT_EQ(fetched.size(), 1u);
}

TEST_F(AccountDocumentImagesTest, LoadingUsesCacheKeysAndSkipsWhatIsNotIncluded) {
    const Json settings = {{"signature_image_url", "/sig.png"}, {"stamp_image_url", "/stamp.png"}};
    ImageOptions options;
    options.includeStamp = false;
    const auto images = loadAccountDocumentImages({}, settings, options, _cloud);
    EXPECT_FALSE(images.logo);
    EXPECT_EQ(images.signature, "REMOTE");
    EXPECT_FALSE(images.stamp);
    ASSERT_EQ(fetched.size(), 1u) << "the stamp is not even resolved";
    EXPECT_EQ(fetched[0].second, "tenant-financial-signature");

    const Json broken = {{"signature_image_reference", "data:image/png;base64,@@"}};
    EXPECT_FALSE(loadAccountDocumentImages({}, broken, {}, _local).signature) << "a failed load leaves the image out";
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::account_document
