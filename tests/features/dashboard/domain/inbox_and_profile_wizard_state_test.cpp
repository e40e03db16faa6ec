#include "features/dashboard/domain/library_profile_wizard_state.h"
#include "features/dashboard/domain/notification_inbox_state.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace std::chrono_literals;

const SystemTime kInboxNoon = SystemTime{} + 24h * 20000;

DashboardNotificationItem inboxItem(std::string id, std::optional<SystemTime> time) {
    return {std::move(id), "Due soon", "", "Ayesha", time};
}

constexpr NotificationInboxState::Access kMayView{true, true};

TEST(NotificationInboxState, BadgeCountsFromTheLastSeenTimeAndCapsAt99Plus) {
    EXPECT_EQ(inboxBadgeText(0), "");
    EXPECT_EQ(inboxBadgeText(10), "10");
    EXPECT_EQ(inboxBadgeText(99), "99");
    EXPECT_EQ(inboxBadgeText(100), "99+");

    NotificationInboxState inbox;
    ASSERT_TRUE(inbox.startScope("s", kMayView));
    ASSERT_TRUE(inbox.beginLoad("s", kMayView));
    inbox.finishLoad("s", {inboxItem("a", kInboxNoon + 2min), inboxItem("b", kInboxNoon), inboxItem("c", std::nullopt)});
    EXPECT_EQ(inbox.unreadCount(), 3);  // never seen: every item, undated too
    inbox.setLastSeen("s", kInboxNoon);
    EXPECT_EQ(inbox.unreadCount(), 1);  // exactly the last-seen time is not unread
    EXPECT_EQ(inbox.seenCandidate(), kInboxNoon + 2min);
    inbox.setLastSeen("s", kInboxNoon + 2min);
    EXPECT_FALSE(inbox.seenCandidate().has_value());
}

TEST(NotificationInboxState, OneLoadAtATimeAndAnOldScopesAnswerIsDropped) {
    NotificationInboxState inbox;
    ASSERT_TRUE(inbox.startScope("local|t1|u", kMayView));
    EXPECT_FALSE(inbox.startScope("local|t1|u", kMayView));  // the same scope twice starts nothing
    ASSERT_TRUE(inbox.beginLoad("local|t1|u", kMayView));
    EXPECT_FALSE(inbox.beginLoad("local|t1|u", kMayView));  // single flight
    EXPECT_TRUE(inbox.isLoading());

    ASSERT_TRUE(inbox.startScope("local|t2|u", kMayView));
    inbox.finishLoad("local|t1|u", {inboxItem("old", kInboxNoon)});
    EXPECT_TRUE(inbox.items().empty());
    EXPECT_FALSE(inbox.isLoading());

    ASSERT_TRUE(inbox.beginLoad("local|t2|u", kMayView));
    inbox.finishLoad("local|t2|u", {inboxItem("new", kInboxNoon)});
    ASSERT_TRUE(inbox.beginLoad("local|t2|u", kMayView));
    inbox.failLoad("local|t2|u");
    EXPECT_TRUE(inbox.hasError());
    EXPECT_EQ(inbox.items().size(), 1u);  // held items stay after a failure
    ASSERT_TRUE(inbox.beginLoad("local|t2|u", kMayView));
    inbox.finishLoad("local|t2|u", {});
    EXPECT_FALSE(inbox.hasError());
}

TEST(NotificationInboxState, WithoutTheHistoryPermissionTheInboxIsEmptiedAndNothingLoads) {
    NotificationInboxState inbox;
    ASSERT_TRUE(inbox.startScope("a", kMayView));
    ASSERT_TRUE(inbox.beginLoad("a", kMayView));
    inbox.finishLoad("a", {inboxItem("x", kInboxNoon)});
    const NotificationInboxState::Access denied{false, true};
    EXPECT_FALSE(inbox.startScope("b", denied));
    EXPECT_TRUE(inbox.items().empty());
    EXPECT_EQ(inbox.unreadCount(), 0);
    EXPECT_FALSE(inbox.beginLoad("b", denied));
}

LibraryDnaProfile storedProfile(long long step, nlohmann::ordered_json answers = nlohmann::ordered_json::object()) {
    LibraryDnaProfile profile;
    profile.status = "in_progress";
    profile.currentStep = step;
    profile.answers = std::move(answers);
    return profile;
}

TEST(LibraryProfileWizardState, TheStoredStepIsClampedAndMaterialsBecomeTexts) {
    EXPECT_EQ(LibraryProfileWizardState(storedProfile(7)).step(), 4);
    EXPECT_EQ(LibraryProfileWizardState(storedProfile(-2)).step(), 0);
    EXPECT_EQ(LibraryProfileWizardState(storedProfile(2)).step(), 2);
    EXPECT_EQ(LibraryProfileWizardState(storedProfile(0)).answers()["materials"], nlohmann::ordered_json::array());
    const LibraryProfileWizardState kept(
        storedProfile(2, {{"materials", {"video", "books"}}, {"custom_key", 3}}));
    EXPECT_EQ(kept.answers()["materials"], (nlohmann::ordered_json{"video", "books"}));
    EXPECT_EQ(kept.answers()["custom_key"], 3);
    EXPECT_TRUE(kept.isSelected("video"));
    EXPECT_FALSE(kept.isSelected("audio"));
}

TEST(LibraryProfileWizardState, ContinueSavesTheNextStepAndFinishAndSkipClose) {
    LibraryProfileWizardState wizard(storedProfile(0));
    EXPECT_FALSE(wizard.canGoBack());
    EXPECT_FALSE(wizard.beginContinue().has_value());  // no kind chosen yet
    wizard.choose("school");
    auto save = wizard.beginContinue();
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->status, "in_progress");
    EXPECT_EQ(save->nextStep, 1);
    EXPECT_FALSE(wizard.canSkip());  // one save at a time
    EXPECT_FALSE(wizard.saveSucceeded(*save));
    EXPECT_EQ(wizard.step(), 1);

    wizard.choose("false");
    EXPECT_EQ(wizard.answers()["lending_enabled"], false);
    EXPECT_FALSE(wizard.saveSucceeded(*wizard.beginContinue()));

    // Materials keep the order of ticking; unticking the only one disables the main button.
    wizard.choose("video");
    EXPECT_TRUE(wizard.isValid());
    wizard.choose("video");
    EXPECT_FALSE(wizard.isValid());
    wizard.choose("video");
    wizard.choose("books");
    EXPECT_EQ(wizard.answers()["materials"], (nlohmann::ordered_json{"video", "books"}));
    wizard.goBack();
    EXPECT_TRUE(wizard.isSelected("false"));  // the earlier answer is still chosen
    EXPECT_FALSE(wizard.saveSucceeded(*wizard.beginContinue()));
    EXPECT_FALSE(wizard.saveSucceeded(*wizard.beginContinue()));
    wizard.choose("true");
    EXPECT_FALSE(wizard.saveSucceeded(*wizard.beginContinue()));
    ASSERT_EQ(wizard.step(), 4);

    wizard.choose("false");
    save = wizard.beginContinue();
    ASSERT_TRUE(save.has_value());
    EXPECT_EQ(save->status, "completed");
    EXPECT_EQ(save->nextStep, 5);
    EXPECT_EQ(save->logOperation(), "complete");
    // A failed save stays on the question with its answers and enables the buttons again.
    wizard.saveFailed();
    EXPECT_EQ(wizard.step(), 4);
    EXPECT_TRUE(wizard.canContinue());
    EXPECT_TRUE(wizard.saveSucceeded(*wizard.beginContinue()));

    LibraryProfileWizardState skipping(storedProfile(0));
    const auto skip = skipping.beginSkip();
    ASSERT_TRUE(skip.has_value());
    EXPECT_EQ(skip->status, "skipped");
    EXPECT_EQ(skip->nextStep, 5);
    EXPECT_TRUE(skipping.saveSucceeded(*skip));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
