#include <gtest/gtest.h>

#include <stdexcept>

#include "features/members/domain/member_import_image_matcher.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

TEST(MemberImportImageMatcher, KeysStemsAndResolution) {
    EXPECT_EQ(memberImportImageKey(" C:\\Pics\\Member 17.JPG "), "member 17.jpg");
    EXPECT_EQ(memberImportImageStem("Member  17.JPEG"), "member 17");
    EXPECT_EQ(memberImportImageStem("LIB-001"), "lib-001");
    EXPECT_EQ(uniqueMemberImportImageStems({"Rahim", "rahim.png", "Karim", "", "Salma"}),
              (std::set<std::string>{"karim", "salma"}));

    const std::vector<std::string> keys = {"m17.png", "lib   001.png", "lib-002.jpg", "lib-002.png", "salma.webp"};
    struct Case {
        std::string photo;
        std::string memberId;
        std::string name;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"C:\\Pics\\M17.PNG", "", "", "m17.png"},
        {"m17.jpg", "", "", std::nullopt},              // no match by photo rule across endings
        {"m17.jpg", "M17", "", "m17.png"},              // the member id still matches
        {"", "LIB 001", "", "lib   001.png"},
        {"", "LIB-002", "Salma", "salma.webp"},         // two candidates for the id: the name decides
        {"", "LIB-002", "", std::nullopt},
        {"", "", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolveMemberImportImageKey(keys, c.photo, c.memberId, c.name), c.expected) << c.photo << c.memberId;
    }
}

TEST(MemberImportImageMatcher, StoresImagesOneAfterAnotherAndCollectsFailures) {
    const std::vector<MemberImportImageUpdate> updates = {{"a", "/a.png", 2}, {"b", "/b.png", 3}, {"c", "/c.png", 4}};
    std::vector<std::string> calls;
    std::vector<std::pair<long long, long long>> progress;
    const auto failures = processMemberImportImageUpdates(
        updates,
        [&](const std::string& memberId, const std::string&) {
            calls.push_back(memberId);
            if (memberId == "b") throw std::runtime_error("disk full");
        },
        [&](long long processed, long long total) { progress.emplace_back(processed, total); },
        [&](const MemberImportImageFailure& failure) { calls.push_back("failed:" + failure.update.memberId); });
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "failed:b", "c"}));
    EXPECT_EQ(progress, (std::vector<std::pair<long long, long long>>{{1, 3}, {2, 3}, {3, 3}}));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].update.rowNumber, 3);
    EXPECT_EQ(failures[0].error, "disk full");

    // A failing failure handler still reports that update's progress, then passes on.
    progress.clear();
    EXPECT_THROW(processMemberImportImageUpdates(
                     updates, [](const std::string&, const std::string&) { throw std::runtime_error("no"); },
                     [&](long long processed, long long total) { progress.emplace_back(processed, total); },
                     [](const MemberImportImageFailure&) { throw std::logic_error("log broke"); }),
                 std::logic_error);
    EXPECT_EQ(progress, (std::vector<std::pair<long long, long long>>{{1, 3}}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
