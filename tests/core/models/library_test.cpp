#include "core/models/library.h"

#include <gtest/gtest.h>

#include "core/errors/errors.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(LibraryTest, DeletionIsDerivedUnlessTheServerGrantsIt) {
    struct Case {
        const char* name;
        const char* object;
        bool isMain;
        bool canDelete;
    };
    const std::vector<Case> cases = {
        {"main library, no flag", R"({"is_main":1})", true, false},
        {"main library as text", R"({"is_main":"1","can_delete":"0"})", true, false},
        {"branch with no use", R"({"is_main":"0","total_collection":0,"total_member":0,"total_staff":0})", false, true},
        {"server refusal cannot stop an unused branch", R"({"is_main":false,"can_delete":false})", false, true},
        {"server refusal as 0", R"({"can_delete":0})", false, true},
        {"branch with members", R"({"total_member":"3"})", false, false},
        {"server grant wins over use", R"({"is_main":true,"total_staff":2,"can_delete":true})", true, true},
        {"server grant as text", R"({"total_collection":9,"can_delete":"1"})", false, true},
        {"is_main as the word true is not main", R"({"is_main":"true"})", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto library = Library::fromJson(Json::parse(c.object));
        EXPECT_EQ(library.isMain, c.isMain);
        EXPECT_EQ(library.canDelete, c.canDelete);
    }
}

TEST(LibraryTest, LooseValuesAreReadByTheirHelpers) {
    struct IntCase {
        Json value;
        long long expected;
    };
    for (const auto& c : std::vector<IntCase>{{12.7, 12},
                                              {-3.9, -3},
                                              {"12", 12},
                                              {" 7 ", 7},
                                              {"many", 0},
                                              {nullptr, 0},
                                              {true, 0},
                                              {"1.5", 0},
                                              {42, 42}}) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(Library::_readInt(c.value), c.expected);
    }

    EXPECT_EQ(Library::_readMap(R"({"mon":"9-5","sun":"closed"})").dump(), R"({"mon":"9-5","sun":"closed"})");
    EXPECT_EQ(Library::_readMap(Json::parse(R"({"b":1,"a":2})")).dump(), R"({"b":1,"a":2})");
    EXPECT_EQ(Library::_readMap("{not json").dump(), "{}");
    EXPECT_EQ(Library::_readMap("[1,2]").dump(), "{}");
    EXPECT_EQ(Library::_readMap(5).dump(), "{}");

    const auto closures = Library::_readMapList(R"([3,{"from":"2026-12-24"},"x"])");
    ASSERT_EQ(closures.size(), 1u);
    EXPECT_EQ(closures[0]["from"], "2026-12-24");
    EXPECT_TRUE(Library::_readMapList("[broken").empty());
    EXPECT_TRUE(Library::_readMapList(Json::parse(R"({"from":"x"})")).empty());
}

TEST(LibraryTest, ReadsEveryFieldWithItsFallbackKeys) {
    const auto library = Library::fromJson(Json::parse(R"({
        "id": 7, "tenant_id": 3, "name": "North Branch", "description": "Upstairs", "address": "1 Road",
        "phone": 555, "email": "n@example.org", "website": "https://example.org", "timezone": "Asia/Dhaka",
        "latitude": "23.81", "longitude": "east",
        "weekly_hours": null, "weekly_hours_json": "{\"mon\":\"9-5\"}",
        "temporary_closures_json": "[{\"reason\":\"Flood\"}]",
        "public_status_message": "Open", "logo": "logo.png", "image_path": "/data/img.png",
        "created_at": "2026-01-01", "tenant": {"id": 3, "name": "City", "logo_url": "l.png", "logo": "ignored"},
        "total_collection": "12"})"));
    EXPECT_EQ(library.id, "7");
    EXPECT_EQ(library.tenantId, "3");
    EXPECT_EQ(library.name, "North Branch");
    EXPECT_EQ(library.phone, "555");
    ASSERT_TRUE(library.latitude);
    EXPECT_DOUBLE_EQ(*library.latitude, 23.81);
    EXPECT_FALSE(library.longitude);
    EXPECT_EQ(library.weeklyHours.dump(), R"({"mon":"9-5"})");
    ASSERT_EQ(library.temporaryClosures.size(), 1u);
    EXPECT_EQ(library.logoUrl, "logo.png");
    EXPECT_EQ(library.imageUrl, "/data/img.png");
    ASSERT_TRUE(library.tenant);
    EXPECT_EQ(library.tenant->name, "City");
    EXPECT_EQ(library.tenant->logoUrl, "l.png");
    EXPECT_EQ(library.totalCollection, 12);
    EXPECT_FALSE(library.canDelete);

    // The direct key wins over the JSON text; a tenant given only by its id is no tenant.
    const auto other = Library::fromJson(Json::parse(
        R"({"weekly_hours":{"tue":"10-4"},"weekly_hours_json":"{\"mon\":\"9-5\"}","tenant":"3","image_url":"u"})"));
    EXPECT_EQ(other.weeklyHours.dump(), R"({"tue":"10-4"})");
    EXPECT_FALSE(other.tenant);
    EXPECT_EQ(other.name, "");
    EXPECT_FALSE(other.description);
    EXPECT_EQ(other.imageUrl, "u");

    // A round trip through the stored form keeps every field.
    EXPECT_EQ(Library::fromJson(library.toJson()), library);
}

TEST(LibraryTest, NameAndAddressMustBeText) {
    for (const char* object : {R"({"name":5})", R"({"address":["x"]})"}) {
        SCOPED_TRACE(object);
        EXPECT_THROW(Library::fromJson(Json::parse(object)), FormatError);
    }
    EXPECT_THROW(Tenant::fromJson(Json::parse(R"({"name":{}})")), FormatError);
    EXPECT_NO_THROW(Library::fromJson(Json::parse(R"({"name":null,"address":null})")));
}

TEST(LibraryDnaProfileTest, ReadsTheQuestionnaireStateAndWhenToOfferIt) {
    const auto none = LibraryDnaProfile::fromJson(nullptr);
    EXPECT_EQ(none, LibraryDnaProfile::defaultProfile());
    EXPECT_EQ(none.status, "not_started");
    EXPECT_EQ(none.currentStep, 0);
    EXPECT_TRUE(none.requiresSetup());

    struct Case {
        const char* object;
        std::string status;
        long long step;
        bool requiresSetup;
    };
    const std::vector<Case> cases = {
        {R"({"status":"skipped"})", "skipped", 0, false},
        {R"({"status":"completed","current_step":"5"})", "completed", 5, false},
        {R"({"status":"in_progress","current_step":2})", "in_progress", 2, true},
        {R"({"current_step":"two"})", "not_started", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        const auto profile = LibraryDnaProfile::fromJson(Json::parse(c.object));
        EXPECT_EQ(profile.status, c.status);
        EXPECT_EQ(profile.currentStep, c.step);
        EXPECT_EQ(profile.requiresSetup(), c.requiresSetup);
    }

    const auto saved = LibraryDnaProfile::fromJson(
        Json::parse(R"({"answers":{"size":"small","type":"school"},"feature_preferences":{"opac":true}})"));
    EXPECT_EQ(saved.answers.dump(), R"({"size":"small","type":"school"})");
    EXPECT_EQ(saved.featurePreferences["opac"], true);
    EXPECT_THROW(LibraryDnaProfile::fromJson(Json::parse(R"({"answers":"x"})")), FormatError);
    EXPECT_THROW(LibraryDnaProfile::fromJson(Json::parse(R"({"feature_preferences":[1]})")), FormatError);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
