#include <gtest/gtest.h>

#include "features/libraries/domain/library_form_state.h"

namespace shelvora::libraries {
namespace {

using Json = nlohmann::ordered_json;

Library storedBranch() {
    Library library;
    library.id = "b-1";
    library.name = "North";
    library.description = "";
    library.latitude = 23.75;
    library.longitude = -0.5;
    library.weeklyHours = Json{{"monday", {{"closed", false}, {"opens", "08:30"}, {"closes", "16:00"}}},
                               {"tuesday", {{"closed", true}}}};
    library.temporaryClosures = {Json{{"date", "2025-12-25"}, {"reason", "Holiday"}}};
    library.imageUrl = "/data/library_images/org/b-1.jpg";
    return library;
}

TEST(LibraryFormState, ANewLibraryHasEveryWeekdayClosedAndCountsAsChanged) {
    LibraryFormState form(std::nullopt);
    EXPECT_TRUE(form.hasChanges());
    const Json hours = form.publicProfile()["weekly_hours"];
    ASSERT_EQ(hours.size(), 7u);
    for (const auto weekday : kWeekdays) EXPECT_EQ(hours[std::string(weekday)], Json({{"closed", true}})) << weekday;
    EXPECT_TRUE(form.fieldErrors().empty());
    EXPECT_EQ(form.nameToSave(), "");
}

TEST(LibraryFormState, StoredHoursLackingDaysAreCompletedAndSaved) {
    LibraryFormState form(storedBranch());
    EXPECT_TRUE(form.hasChanges());
    const Json hours = form.result().profile["weekly_hours"];
    ASSERT_EQ(hours.size(), 7u);
    EXPECT_EQ(hours["monday"]["opens"], "08:30");
    EXPECT_EQ(hours["sunday"], Json({{"closed", true}}));

    Library full = storedBranch();
    for (const auto weekday : kWeekdays) {
        if (!full.weeklyHours.contains(std::string(weekday))) full.weeklyHours[std::string(weekday)] = {{"closed", true}};
    }
    LibraryFormState complete(full);
    EXPECT_FALSE(complete.hasChanges());
    complete.setName("North ");
    EXPECT_FALSE(complete.hasChanges());  // compared trimmed
    complete.setDescription("Upstairs");
    EXPECT_TRUE(complete.hasChanges());
}

TEST(LibraryFormState, ABlankStoredDescriptionStaysBlankWhenAnotherFieldChanges) {
    Library main = storedBranch();
    main.isMain = true;
    main.name = "Main Library";
    LibraryFormState form(main);
    EXPECT_EQ(form.description(), "");
    form.setProfileField("phone", " 0123 ");
    form.setName("Renamed");  // the main library keeps its name
    const LibraryFormResult result = form.result();
    EXPECT_EQ(result.description, "");
    EXPECT_EQ(result.name, "Main Library");
    EXPECT_EQ(result.profile["phone"], "0123");
}

TEST(LibraryFormState, ProfileMapKeepsItsKeyOrderAndNumbers) {
    LibraryFormState form(storedBranch());
    EXPECT_EQ(form.profileField("latitude"), "23.75");
    EXPECT_EQ(form.profileField("longitude"), "-0.5");
    form.setProfileField("longitude", "");
    const Json profile = form.publicProfile();
    std::vector<std::string> keys;
    for (const auto& [key, value] : profile.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"address", "phone", "email", "website", "timezone", "latitude", "longitude",
                                              "public_status_message", "weekly_hours", "temporary_closures"}));
    EXPECT_EQ(profile["latitude"], 23.75);
    EXPECT_TRUE(profile["longitude"].is_null());
}

TEST(LibraryFormState, SwitchingADayOffAndOnKeepsTypedTimes) {
    LibraryFormState form(std::nullopt);
    form.setOpen("friday", true);
    EXPECT_EQ(form.weeklyHours()["friday"], Json({{"closed", false}, {"opens", "09:00"}, {"closes", "17:00"}}));
    form.setOpens("friday", "10:15");
    form.setOpen("friday", false);
    EXPECT_FALSE(form.isOpen("friday"));
    form.setOpen("friday", true);
    EXPECT_EQ(form.opens("friday"), "10:15");
    EXPECT_EQ(form.closes("friday"), "17:00");
}

TEST(LibraryFormState, FieldChecksRefuseWhatCannotBeSaved) {
    struct Case {
        const char* field;
        const char* text;
        std::optional<LibraryFieldProblem> problem;
    };
    const std::vector<Case> cases = {
        {"latitude", "abc", LibraryFieldProblem::InvalidLatitude},
        {"latitude", "90.5", LibraryFieldProblem::InvalidLatitude},
        {"latitude", "1e2", LibraryFieldProblem::InvalidLatitude},
        {"latitude", "-90", std::nullopt},
        {"latitude", " +12.5 ", std::nullopt},
        {"longitude", "-180.01", LibraryFieldProblem::InvalidLongitude},
        {"longitude", "nan", LibraryFieldProblem::InvalidLongitude},
        {"longitude", "179.9", std::nullopt},
        {"timezone", "Asia/Dhaka", std::nullopt},
        {"timezone", "Mars/Olympus", LibraryFieldProblem::InvalidTimezone},
        {"timezone", "  ", std::nullopt},
        {"email", "desk@library.org", std::nullopt},
        {"email", "desk library.org", LibraryFieldProblem::InvalidEmail},
        {"email", "desk@@library.org", LibraryFieldProblem::InvalidEmail},
    };
    for (const auto& c : cases) {
        LibraryFormState form(std::nullopt);
        form.setProfileField(c.field, c.text);
        const auto errors = form.fieldErrors();
        if (c.problem) {
            EXPECT_EQ(errors, (std::vector<LibraryFieldError>{{c.field, *c.problem}})) << c.field << " " << c.text;
        } else {
            EXPECT_TRUE(errors.empty()) << c.field << " " << c.text;
        }
    }
}

TEST(LibraryFormState, HoursAndClosuresAreChecked) {
    LibraryFormState form(std::nullopt);
    form.setOpen("monday", true);
    form.setOpens("monday", "9:00");
    form.setOpen("tuesday", true);
    form.setOpens("tuesday", "18:00");
    form.setOpen("wednesday", true);
    form.setCloses("wednesday", "24:00");
    form.addClosure();
    form.addClosure();
    form.setClosureDate(1, "2025-02-29");
    form.addClosure();
    form.setClosureDate(2, "2024-02-29");
    EXPECT_EQ(form.fieldErrors(), (std::vector<LibraryFieldError>{
                                      {"monday.opens", LibraryFieldProblem::InvalidTime},
                                      {"tuesday.closes", LibraryFieldProblem::OpensNotBeforeCloses},
                                      {"wednesday.closes", LibraryFieldProblem::InvalidTime},
                                      {"closure.0", LibraryFieldProblem::InvalidDate},
                                      {"closure.1", LibraryFieldProblem::InvalidDate},
                                  }));
    // A closed day is not checked; a removed closure leaves the list.
    form.setOpen("monday", false);
    form.setOpen("tuesday", false);
    form.setOpen("wednesday", false);
    form.removeClosure(0);
    form.removeClosure(0);
    EXPECT_TRUE(form.fieldErrors().empty());
    EXPECT_EQ(form.publicProfile()["temporary_closures"], Json::array({{{"date", "2024-02-29"}, {"reason", ""}}}));
}

// A real day outside the years a date field keeps is told apart from text that is no day, so the
// field can say which years it takes.
TEST(LibraryFormState, AClosureOutsideTheTypedDateWindowIsRefusedAsOutsideTheWindow) {
    for (const char* date : {"0001-01-01", "1899-12-31", "2200-01-01", "9999-12-31"}) {
        LibraryFormState form(std::nullopt);
        form.addClosure();
        form.setClosureDate(0, date);
        EXPECT_EQ(form.fieldErrors(),
                  (std::vector<LibraryFieldError>{{"closure.0", LibraryFieldProblem::DateOutsideWindow}})) << date;
        form.setClosureDate(0, date[0] == '0' || date[0] == '1' ? "1900-01-01" : "2199-12-31");
        EXPECT_TRUE(form.fieldErrors().empty()) << date;
    }
}

TEST(LibraryFormState, BannerChoices) {
    LibraryFormState form(storedBranch());
    // Choosing, then removing, removes the stored picture.
    form.chooseImage("/tmp/new.png");
    form.removeImage();
    LibraryFormResult removed = form.result();
    EXPECT_EQ(removed.newImagePath, std::nullopt);
    EXPECT_TRUE(removed.removeImage);
    // Removing, then choosing, sends only the new picture.
    form.chooseImage("/tmp/other.webp");
    LibraryFormResult replaced = form.result();
    EXPECT_EQ(replaced.newImagePath, "/tmp/other.webp");
    EXPECT_FALSE(replaced.removeImage);
    // The stored picture chosen again is no new picture.
    form.chooseImage("/data/library_images/org/b-1.jpg");
    EXPECT_EQ(form.result().newImagePath, std::nullopt);

    EXPECT_TRUE(isBannerSizeAllowed(4'194'304));
    EXPECT_FALSE(isBannerSizeAllowed(4'194'305));
}

}  // namespace
}  // namespace shelvora::libraries
