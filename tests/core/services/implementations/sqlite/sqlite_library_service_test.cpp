#include "core/services/implementations/sqlite/sqlite_library_service.h"

#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "core/config/paths.h"
#include "core/database/sqlite/modules/library_module.h"
#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "support/error_text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The first bytes of real pictures: the service checks the header before it copies.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "png-bytes";
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "jpg-bytes";

class SqliteLibraryServiceTest : public testing::StaffStoreTest {
protected:
    SqliteLibraryServiceTest() { PathHelper::resetForTesting(); }
    ~SqliteLibraryServiceTest() override { PathHelper::resetForTesting(); }

    // A profile as an older installation left it: no library was made with it. Older profiles
    // may carry a description of their own.
    void insertProfile(const Json& description) {
        if (description.is_null()) {
            exec("INSERT INTO library_info (name) VALUES ('Riverside')");
            return;
        }
        exec("ALTER TABLE library_info ADD COLUMN description TEXT");
        exec("INSERT INTO library_info (name, description) VALUES ('Riverside', ?)",
             {description.get<std::string>()});
    }
    fs::path writePicture(const std::string& name, const std::string& bytes) {
        const fs::path path = _data.root() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    SqliteLibraryService service{store()};
};

TEST_F(SqliteLibraryServiceTest, TheMainLibraryIsMadeOnceWhenTheProfileExists) {
    // Before setup there is nothing to list and nothing is made.
    EXPECT_TRUE(service.getLibraries("local-organization", std::nullopt, "From caller").empty());
    EXPECT_EQ(count("libraries"), 0);

    insertProfile(nullptr);
    const auto first = service.getLibraries("local-organization", std::nullopt, "From caller");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, "local-main-library");
    EXPECT_EQ(first[0].name, "Main Library");
    EXPECT_EQ(first[0].description, "From caller");
    EXPECT_TRUE(first[0].isMain);

    const auto second = service.getLibraries("local-organization", std::nullopt, "Other");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].description, "From caller");
    EXPECT_EQ(count("libraries"), 1);

    // A staff member who may reach no library sees none, and is not told about a clash.
    signInStaff({"library.view", "library.create"}, {});
    EXPECT_TRUE(service.getLibraries("local-organization", std::nullopt).empty());
    EXPECT_EQ(count("libraries"), 1);
}

TEST_F(SqliteLibraryServiceTest, TheProfileDescriptionWinsAndTenantsFallBackToTheProfile) {
    insertProfile("Our town's library");
    EXPECT_EQ(service.getLibraries("local-organization", std::nullopt, "From caller")[0].description,
              "Our town's library");

    exec("DELETE FROM tenants");
    exec("UPDATE library_info SET name = NULL");
    const auto tenants = service.getTenants();
    ASSERT_EQ(tenants.size(), 1u);
    EXPECT_EQ(tenants[0].id, "local-organization");
    EXPECT_EQ(tenants[0].name, "Your Organization");
}

TEST_F(SqliteLibraryServiceTest, PicturesAreCopiedUnderTheLibraryIdAndTheOldOneIsRemoved) {
    insertProfile(nullptr);
    const auto created = service.createLibrary("local-organization", "Annex", "East wing", Json{{"phone", "555"}},
                                               writePicture("Front.PNG", kPng).string());
    ASSERT_TRUE(created.imageUrl);
    const fs::path first(*created.imageUrl);
    EXPECT_EQ(first, PathHelper::getApplicationSupportDirectory() / "library_images" / "local-organization" /
                         (created.id + ".png"));
    EXPECT_EQ(contentOf(first), kPng);
    EXPECT_EQ(created.phone, "555");

    const auto replaced = service.updateLibrary("local-organization", created.id, "Annex", "East wing", Json::object(),
                                                writePicture("noextension", kJpeg).string(), false);
    EXPECT_EQ(fs::path(*replaced.imageUrl).filename(), created.id + ".jpg");
    EXPECT_FALSE(fs::exists(first));

    const auto removed =
        service.updateLibrary("local-organization", created.id, "Annex", "East wing", Json::object(), std::nullopt, true);
    EXPECT_FALSE(removed.imageUrl);
    EXPECT_FALSE(fs::exists(first.parent_path() / (created.id + ".jpg")));

    // Extra fields come last, so they may mark a library as the main one.
    const auto main = service.createLibrary("local-organization", "Second", "", Json{{"is_main", 1}}, std::nullopt);
    EXPECT_TRUE(main.isMain);
}

TEST_F(SqliteLibraryServiceTest, NoPictureIsWrittenForALibraryOutOfReachOrUnderAnUnsafeName) {
    insertProfile(nullptr);
    const auto created = service.createLibrary("local-organization", "Annex", "", Json::object(), std::nullopt);
    signInStaff({"library.view", "library.update"}, {"local-main-library"});
    const auto picture = writePicture("p.png", "x");
    EXPECT_EQ(testing::messageOf<StateError>([&] {
                  service.updateLibrary("local-organization", created.id, "Annex", "", Json::object(),
                                        picture.string(), false);
              }),
              "Library not found.");
    EXPECT_FALSE(fs::exists(PathHelper::getApplicationSupportDirectory() / "library_images"));
    for (const std::string unsafe : {"..", "a/b", "", "a\\b"}) {
        EXPECT_THROW(SqliteLibraryService::storeLibraryImage("local-organization", unsafe, picture),
                     std::invalid_argument)
            << unsafe;
        EXPECT_THROW(SqliteLibraryService::storeLibraryImage(unsafe, "lib", picture), std::invalid_argument)
            << unsafe;
    }
}

TEST_F(SqliteLibraryServiceTest, ThePicturePathNeverComesFromTheCallerAndOnlyOwnPicturesAreRemoved) {
    insertProfile(nullptr);
    // A file outside the data folder that a profile "image_path" names.
    const fs::path victim = _data.root() / "victim.conf";
    std::ofstream(victim) << "keep me";
    const auto created = service.createLibrary("local-organization", "Annex", "",
                                               Json{{"image_path", victim.string()}}, std::nullopt);
    EXPECT_FALSE(created.imageUrl);
    signInStaff({"library.view", "library.update"}, {"local-main-library", created.id});
    service.updateLibrary("local-organization", created.id, "Annex", "", Json{{"image_path", victim.string()}},
                          writePicture("p.png", kPng).string(), false);
    service.updateLibrary("local-organization", created.id, "Annex", "", Json::object(), std::nullopt, true);
    // A row left pointing outside the pictures folder (an older build, a restored file) is not removed either.
    exec("UPDATE libraries SET image_path = ? WHERE id = ?", {victim.string(), created.id});
    service.updateLibrary("local-organization", created.id, "Annex", "", Json::object(),
                          writePicture("q.png", kPng).string(), false);
    EXPECT_EQ(contentOf(victim), "keep me");
}

TEST_F(SqliteLibraryServiceTest, APictureIsCopiedOnlyWhenItIsASmallImageFile) {
    insertProfile(nullptr);
    const auto created = service.createLibrary("local-organization", "Annex", "", Json::object(), std::nullopt);
    const fs::path fifo = _data.root() / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = kPng + std::string(SqliteLibraryService::kMaxLibraryImageBytes, 'x');
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"not a picture", writePicture("notes.png", "plain text")},
        {"larger than 8 MiB", writePicture("big.png", large)},
        {"a device", "/dev/zero"},
        {"a FIFO", fifo},
        {"missing", _data.root() / "gone.png"},
    };
    for (const auto& [name, source] : cases) {
        EXPECT_THROW(service.updateLibrary("local-organization", created.id, "Annex", "", Json::object(),
                                           source.string(), false),
                     std::invalid_argument)
            << name;
        EXPECT_FALSE(fs::exists(PathHelper::getApplicationSupportDirectory() / "library_images" / "local-organization" /
                                (created.id + ".png")))
            << name;
    }
}

TEST_F(SqliteLibraryServiceTest, SkippingTheQuestionnaireStoresTheDefaultAnswers) {
    EXPECT_EQ(service.getLibraryDna("local-organization").status, "not_started");

    const auto skipped =
        service.saveLibraryDna("local-organization", Json{{"reading_room_enabled", true}}, 3, "skipped");
    EXPECT_EQ(skipped.answers["library_type"], "other");
    EXPECT_EQ(skipped.featurePreferences, (Json{{"circulation_prominent", true},
                                                {"reading_room_visible", false},
                                                {"visitor_manager_visible", false}}));
    EXPECT_EQ(service.getLibraryDna("local-organization"), skipped);

    const auto answered = service.saveLibraryDna(
        "local-organization", Json{{"lending_enabled", false}, {"visitor_tracking_enabled", true}}, 2, "in_progress");
    EXPECT_EQ(answered.featurePreferences, (Json{{"circulation_prominent", false},
                                                 {"reading_room_visible", false},
                                                 {"visitor_manager_visible", true}}));
    EXPECT_EQ(answered.currentStep, 2);
}

TEST_F(SqliteLibraryServiceTest, AFinishedQuestionnaireGivesAnUntypedOrganizationItsType) {
    OrganizationSettings settings;
    settings.name = "Riverside";
    service.updateOrganizationSettings(settings, std::nullopt);
    const auto typeNow = [&] {
        const auto loaded = service.getOrganizationSettings(std::nullopt);
        return std::make_pair(loaded->organizationTypeId.value_or(""), loaded->organizationType.value_or(""));
    };
    // Only a finished questionnaire counts, and a library type with no plain counterpart sets none.
    service.saveLibraryDna("local-organization", Json{{"library_type", "public"}}, 1, "in_progress");
    EXPECT_EQ(typeNow().first, "");
    service.saveLibraryDna("local-organization", Json{{"library_type", "research_special"}}, 5, "completed");
    EXPECT_EQ(typeNow().first, "");
    service.saveLibraryDna("local-organization", Json{{"library_type", "public"}}, 5, "completed");
    EXPECT_EQ(typeNow(), std::make_pair(std::string("public_library"), std::string("Public Library")));

    // A type the organization already has stays.
    settings.organizationTypeId = "school";
    settings.organizationType = "School";
    service.updateOrganizationSettings(settings, std::nullopt);
    service.saveLibraryDna("local-organization", Json{{"library_type", "private_community"}}, 5, "completed");
    EXPECT_EQ(typeNow(), std::make_pair(std::string("school"), std::string("School")));
}

TEST_F(SqliteLibraryServiceTest, ARemoteLogoIsDroppedAndTheLibraryIdIsAlwaysFree) {
    EXPECT_FALSE(service.getOrganizationSettings(std::nullopt));
    OrganizationSettings settings;
    settings.name = "Riverside";
    settings.logoUrl = " HTTPS://cdn.example.org/logo.png";
    const auto saved = service.updateOrganizationSettings(settings, std::nullopt);
    EXPECT_EQ(saved.id, "local-organization");
    EXPECT_FALSE(saved.logoUrl);

    const auto withFile = service.updateOrganizationSettings(settings, std::string("/tmp/logo.png"));
    EXPECT_EQ(withFile.logoUrl, "/tmp/logo.png");
    const auto loaded = service.getOrganizationSettings(std::nullopt);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "Riverside");
    EXPECT_EQ(loaded->logoUrl, "/tmp/logo.png");

    exec("UPDATE library_info SET logo = 'http://cdn.example.org/old.png'");
    EXPECT_FALSE(service.getOrganizationSettings(std::nullopt)->logoUrl);

    for (const std::string id : {"", "taken", "anything"}) {
        EXPECT_TRUE(service.checkSubdomain(id, std::nullopt).available);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
