#include "core/services/implementations/sqlite/sqlite_member_service.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "core/database/sqlite/modules/members/member_store_fixture.h"
#include "core/services/backend/unavailable_dashboard_calendar_notification_services.h"
#include "core/services/caller_failure_text.h"
#include "core/services/implementations/sqlite/member_settings_preview.h"
#include "core/utils/background_executor.h"
#include "core/utils/support_logger.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Member memberNamed(const std::string& name, const std::string& email) {
    Member member;
    member.tenantId = "org-1";
    member.memberTypeId = "type-stu";
    member.membershipPlanId = "plan-1";
    member.libraryIds = {"lib-1"};
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"full_name", name}, {"email", email}, {"library_card_number", "MB-" + name}}) {
        MemberFieldValue field;
        field.fieldKey = key;
        field.value = value;
        member.fieldValues.push_back(field);
    }
    return member;
}

// A folder of its own for picture files, removed with the test.
struct MemberPictureFolder {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("shelvora_member_pictures_" + std::to_string(std::random_device{}()));
    MemberPictureFolder() { std::filesystem::create_directories(root); }
    ~MemberPictureFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

class SqliteMemberServiceTest : public testing::MemberStoreTest {
protected:
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    SqliteMemberService service{store(), std::make_shared<UnavailableNotificationManagementService>(), executor};

    // The organization's notification rules exist once something was queued; all start switched off.
    void enableEmailRules() { exec("UPDATE local_notification_rules SET enabled = 1 WHERE channel = 'email'"); }
    long long deliveries(const std::string& eventKey) {
        return countOf("SELECT COUNT(*) FROM local_notification_deliveries WHERE event_key = ?", {eventKey});
    }
};

TEST_F(SqliteMemberServiceTest, AChangeIsQueuedAndTheSenderRunsInTheBackground) {
    testing::SupportLogRecording log;
    const Member created = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt,
                                                std::string(" https://pictures.example.org/ada.png "));
    EXPECT_EQ(created.fullName, "Ada");
    EXPECT_EQ(created.profileImage, "https://pictures.example.org/ada.png");
    // The sender is started, never awaited; its failure is only logged.
    EXPECT_EQ(executor->pending(), 1u);
    EXPECT_EQ(executor->drain(), 1);
    EXPECT_NE(log.text().find("process notification queue"), std::string::npos);

    enableEmailRules();
    service.renewMember(created.id, std::nullopt);
    EXPECT_EQ(deliveries("membership_renewed"), 1);
    EXPECT_EQ(executor->pending(), 1u);
}

TEST_F(SqliteMemberServiceTest, AMemberChangeSucceedsWhenItsNotificationCannotBeQueued) {
    testing::SupportLogRecording log;
    Member member = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    enableEmailRules();
    // A template that names an unknown value makes the queue refuse the event.
    exec("UPDATE local_notification_templates SET body = '{no_such_value}'");
    for (auto& field : member.fieldValues) {
        if (field.fieldKey == "full_name") field.value = "Ada Lovelace";
    }
    const Member updated = service.updateMember(member, std::nullopt);
    EXPECT_EQ(updated.fullName, "Ada Lovelace");
    EXPECT_EQ(textOf("SELECT full_name FROM members WHERE id = ?", {member.id}), "Ada Lovelace");
    EXPECT_NE(log.text().find("queue notification"), std::string::npos);
    EXPECT_EQ(deliveries("profile_updated"), 0);
}

TEST_F(SqliteMemberServiceTest, WritesNeedTheMemberKeysOfTheSession) {
    signInRestricted({"members.view"}, {"lib-1"});
    EXPECT_EQ(refusal([&] { service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt); }),
              "The current staff role cannot perform this action.");
}

TEST_F(SqliteMemberServiceTest, ThePageCountsItsFiltersAndItsOverallTotal) {
    for (const auto& name : {"Ada", "Ben", "Cy"}) {
        service.createMember(memberNamed(name, std::string(name) + "@example.org"), std::nullopt, std::nullopt);
    }
    MemberListQuery all;
    all.perPage = 0;
    const auto everyone = service.getMembers("org-1", all);
    EXPECT_EQ(everyone.members.size(), 3u);
    EXPECT_EQ(everyone.total, 3);
    EXPECT_EQ(everyone.overallTotal, 3);
    EXPECT_TRUE(everyone.memberTypes.empty());
    EXPECT_EQ(everyone.memberIdSettings.settings.mode, "manual");

    MemberListQuery firstPage;
    firstPage.perPage = 2;
    firstPage.page = 0;
    MemberListQuery pageOne = firstPage;
    pageOne.page = 1;
    auto ids = [](const MemberListResult& result) {
        std::vector<std::string> list;
        for (const auto& member : result.members) list.push_back(member.id);
        return list;
    };
    EXPECT_EQ(ids(service.getMembers("org-1", firstPage)), ids(service.getMembers("org-1", pageOne)));
    EXPECT_EQ(ids(service.getMembers("org-1", pageOne)).size(), 2u);

    service.updateMemberStatus(everyone.members[0].id, "blocked");
    MemberListQuery blocked = all;
    blocked.status = "blocked";
    const auto narrowed = service.getMembers("org-1", blocked);
    EXPECT_EQ(narrowed.total, 1);
    EXPECT_EQ(narrowed.overallTotal, 3);

    MemberListQuery withSupport = all;
    withSupport.includeSupport = true;
    const auto page = service.getMembers("org-1", withSupport);
    EXPECT_EQ(page.memberTypes.size(), 1u);
    EXPECT_EQ(page.membershipPlans.size(), 2u);
    EXPECT_EQ(page.libraries.size(), 2u);

    EXPECT_EQ(service.getMember("org-1", everyone.members[1].id).fullName, everyone.members[1].fullName);
    EXPECT_EQ(refusal([&] { service.getMember("org-1", "no-such-member"); }), "Member is not available.");
}

TEST_F(SqliteMemberServiceTest, AStatusChangeQueuesTheEventItStandsFor) {
    const Member member = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    enableEmailRules();
    struct Case {
        std::string status, event;
    };
    for (const auto& c : std::vector<Case>{{" Blocked ", "membership_suspended"},
                                           {"inactive", ""},
                                           {"active", "membership_reactivated"},
                                           {"suspended", "membership_suspended"}}) {
        const long long before = countOf("SELECT COUNT(*) FROM local_notification_deliveries");
        clock().advance(std::chrono::seconds(5));
        EXPECT_EQ(service.updateMemberStatus(member.id, c.status).status, c.status);
        const long long after = countOf("SELECT COUNT(*) FROM local_notification_deliveries");
        if (c.event.empty()) {
            EXPECT_EQ(after, before) << c.status;
        } else {
            EXPECT_GT(after, before) << c.status;
            EXPECT_GE(deliveries(c.event), 1) << c.status;
        }
    }
}

// Each operation refuses a role without its key with the store's sentence and works with it.
TEST_F(SqliteMemberServiceTest, EveryOperationNeedsItsKey) {
    const std::string refused = "The current staff role cannot perform this action.";
    const Member ada = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    const Member ben = service.createMember(memberNamed("Ben", "ben@example.org"), std::nullopt, std::nullopt);
    struct Case {
        std::string name, key;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"list", "members.view", [&] { service.getMembers("org-1", {}); }},
        {"status", "members.activate", [&] { service.updateMemberStatus(ada.id, "inactive"); }},
        {"reset password", "members.update", [&] { service.resetMemberPasswordToDefault(ada.id); }},
        {"batch edit", "members.batch_update",
         [&] {
             MemberBatchUpdate batch;
             batch.tenantId = "org-1";
             batch.sourceMode = "selected";
             batch.memberIds = {ada.id};
             batch.operation = "status";
             batch.changes = {{"status", "active"}};
             // The members themselves need the edit key too.
             service.applyMemberBatch(batch);
         }},
        {"promotion preview", "members.promote", [&] { service.previewPromotion({.tenantId = "org-1"}); }},
        {"batch delete", "members.batch_delete",
         [&] {
             MemberBatchDelete batch;
             batch.confirmText = "confirm";
             batch.tenantId = "org-1";
             batch.memberIds = {"no-such-member"};
             service.deleteMemberBatch(batch);
         }},
        {"import", "members.create",
         [&] {
             MemberImport import;
             import.mode = "create";
             import.tenantId = "org-1";
             service.importMembers(import);
         }},
        {"delete", "members.delete", [&] { service.deleteMember(ben.id); }},
    };
    for (const auto& c : cases) {
        signInRestricted({"members.view"}, {"lib-1"});
        if (c.key != "members.view") EXPECT_EQ(refusal(c.run), refused) << c.name;
        signInRestricted({"members.view", "members.update", c.key}, {"lib-1"});
        EXPECT_EQ(refusal(c.run), "(no error)") << c.name;
    }
    signInRestricted({}, {"lib-1"});
    EXPECT_EQ(refusal([&] { service.getMembers("org-1", {}); }), refused);
}

TEST_F(SqliteMemberServiceTest, APictureFromOutsideThePhotoStoreIsNeverStoredOrRead) {
    MemberPictureFolder pictureFolder;
    const auto victim = pictureFolder.root / "victim.conf";
    std::ofstream(victim) << "keep me";
    for (const std::string path : {std::string("../../../../etc/shadow"), std::string("/dev/zero"), victim.string(),
                                   std::string("http://pictures.example.org/a.png")}) {
        EXPECT_THROW(service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, path), StateError) << path;
    }
    // Reading a chosen picture: a device, a FIFO or a plain file are refused before anything is stored.
    const Member ada = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    const auto fifo = pictureFolder.root / "pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string path : {std::string("/dev/zero"), fifo.string(), victim.string()}) {
        EXPECT_THROW(service.updateMemberProfileImage(ada.id, path), StateError) << path;
    }
    // Without the key no file is opened at all.
    signInRestricted({"members.view"}, {"lib-1"});
    EXPECT_THROW(service.updateMemberProfileImage(ada.id, fifo.string()), StateError);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
}

TEST_F(SqliteMemberServiceTest, APictureIsStoredThenTheOldOneRemoved) {
    std::vector<std::string> removed;
    int saves = 0;
    MemberPictureFolder pictureFolder;
    const auto folder = pictureFolder.root / "profiles";
    std::filesystem::create_directories(folder);
    MemberProfileImageFiles files{[&](std::string_view bytes, std::string_view stem) -> std::optional<std::filesystem::path> {
                                      if (bytes.empty()) return std::nullopt;
                                      const auto path = folder / (std::string(stem) + "_" + std::to_string(++saves) + ".webp");
                                      std::ofstream(path, std::ios::binary) << bytes;
                                      return path;
                                  },
                                  [&](const std::filesystem::path& path) {
                                      removed.push_back(path.filename().string());
                                      return std::filesystem::remove(path);
                                  }};
    SqliteMemberService pictures{store(), std::make_shared<UnavailableNotificationManagementService>(), executor, files};
    const Member ada = pictures.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    const auto source = pictureFolder.root / "camera.png";
    std::ofstream(source, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) + "picture bytes";

    const Member first = pictures.updateMemberProfileImage(ada.id, source.string());
    EXPECT_EQ(first.profileImage, (folder / (ada.id + "_1.webp")).string());
    const Member second = pictures.updateMemberProfileImage(ada.id, source.string());
    EXPECT_EQ(second.profileImage, (folder / (ada.id + "_2.webp")).string());
    EXPECT_EQ(removed, std::vector<std::string>({ada.id + "_1.webp"}));

    // A refused change leaves the member's picture and no orphan file.
    signInRestricted({"members.view", "members.update"}, {"lib-2"});
    EXPECT_NE(refusal([&] { pictures.updateMemberProfileImage(ada.id, source.string()); }), "(no error)");
    EXPECT_FALSE(std::filesystem::exists(folder / (ada.id + "_3.webp")));
    signInOrgAdmin();
    EXPECT_EQ(textOf("SELECT profile_image FROM members WHERE id = ?", {ada.id}), second.profileImage.value_or(""));

    const auto empty = pictureFolder.root / "empty.png";
    std::ofstream(empty, std::ios::binary).flush();
    EXPECT_EQ(refusal([&] { pictures.updateMemberProfileImage(ada.id, empty.string()); }),
              SqliteMemberService::kImageNotSaved);
    // A missing file reads as the same sentence, not as the file system's message.
    EXPECT_EQ(refusal([&] { pictures.updateMemberProfileImage(ada.id, (pictureFolder.root / "missing.png").string()); }),
              SqliteMemberService::kImageNotSaved);

    EXPECT_TRUE(pictures.resetMemberPasswordToDefault(ada.id).mustChangePassword);
}

TEST_F(SqliteMemberServiceTest, ABatchEditGoesOnPastAFailedMember) {
    std::vector<Member> people;
    for (const auto& name : {"Ada", "Ben", "Cy"}) {
        people.push_back(service.createMember(memberNamed(name, std::string(name) + "@example.org"), std::nullopt, std::nullopt));
    }
    MemberBatchUpdate batch;
    batch.tenantId = "org-1";
    batch.sourceMode = "selected";
    batch.memberIds = {people[0].id, "no-such-member", people[1].id, people[2].id};
    batch.operation = "field_update";
    // A Member ID is unique: the first member takes it, the others are refused.
    batch.changes = {{"field_values", Json::array({{{"fieldKey", "library_card_number"}, {"value", "SAME-1"}}})}};
    std::vector<long long> progress;
    batch.onProgress = [&](long long total, long long success, long long failed, long long skipped) {
        progress = {total, success, failed, skipped};
    };
    const auto result = service.applyMemberBatch(batch);
    EXPECT_EQ(result.total, 3);
    EXPECT_EQ(result.success, 1);
    EXPECT_EQ(result.failed, 2);
    EXPECT_EQ(progress, (std::vector<long long>{3, 1, 2, 0}));
    EXPECT_EQ(result.message, "Member batch operation completed.");
    EXPECT_EQ(result.results[1].status, "failed");
    EXPECT_FALSE(result.results[1].message.empty());
    EXPECT_EQ(result.results[0].oldValues["full_name"], "Ada");
    EXPECT_EQ(textOf("SELECT library_card_number FROM members WHERE id = ?", {people[0].id}), "SAME-1");

    // A filtered batch: every member the filters select, less the excluded ones.
    MemberBatchUpdate filtered;
    filtered.tenantId = "org-1";
    filtered.sourceMode = "filtered";
    filtered.filters = {{"status", "all"}, {"member_type_id", ""}, {"library_id", "lib-1"}};
    filtered.excludeMemberIds = {people[2].id};
    filtered.operation = "libraries_add";
    filtered.changes = {{"library_ids", Json::array({"lib-2", "lib-1"})}};
    const auto added = service.applyMemberBatch(filtered);
    EXPECT_EQ(added.success, 2);
    EXPECT_EQ(added.members[0].libraryIds, (std::vector<std::string>{"lib-1", "lib-2"}));
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM member_libraries WHERE member_id = ?", {people[2].id}), 1);
}

TEST_F(SqliteMemberServiceTest, APromotionMovesTheClassAndSession) {
    addField("class_grade", "Class", "text", 0, 5);
    addField("academic_session", "Session", "text", 0, 6);
    auto student = [&](const std::string& name, const std::string& grade) {
        Member member = memberNamed(name, name + "@example.org");
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"class_grade", grade}, {"academic_session", "2025"}}) {
            MemberFieldValue field;
            field.fieldKey = key;
            field.value = value;
            member.fieldValues.push_back(field);
        }
        return service.createMember(member, std::nullopt, std::nullopt);
    };
    const Member ada = student("Ada", "5");
    student("Ben", "6");
    const auto preview = service.previewPromotion(
        {.promotionType = "class", .sourceClass = " 5 ", .sourceSession = "2025", .tenantId = "org-1"});
    ASSERT_EQ(preview.total, 1);
    EXPECT_EQ(preview.results[0].status, "preview");
    EXPECT_EQ(preview.members[0].id, ada.id);
    EXPECT_EQ(service.previewPromotion({.promotionType = "class", .sourceSession = "2025", .tenantId = "org-1"}).total, 2);

    const auto promoted = service.applyPromotion({.memberIds = {ada.id}, .promotionType = "class", .targetClass = "6",
                                                  .targetSession = "2026", .tenantId = "org-1"});
    EXPECT_EQ(promoted.success, 1);
    EXPECT_EQ(promoted.members[0].fieldDisplay("class_grade"), "6");
    EXPECT_EQ(promoted.members[0].fieldDisplay("academic_session"), "2026");
}

TEST_F(SqliteMemberServiceTest, BatchDeleteAndImportAreTheStoresInOneCall) {
    const Member ada = service.createMember(memberNamed("Ada", "ada@example.org"), std::nullopt, std::nullopt);
    MemberBatchDelete remove;
    remove.tenantId = "org-1";
    remove.memberIds = {ada.id};
    remove.confirmText = "yes";
    EXPECT_EQ(refusal([&] { service.deleteMemberBatch(remove); }), SqliteMemberService::kBatchConfirmMessage);
    try {
        service.deleteMemberBatch(remove);
    } catch (const StateError& unconfirmed) {
        // The word to type stays "confirm" in every language; the sentence around it is translated.
        EXPECT_EQ(unconfirmed.refusalCode(), "member_batch_delete_confirm_required");
        EXPECT_EQ(localizedFailureText(AppLanguage::Bengali, unconfirmed, "Test"),
                  "একসাথে মুছে ফেলা নিশ্চিত করতে confirm লিখুন।");
        EXPECT_EQ(localizedFailureText(AppLanguage::Arabic, unconfirmed, "Test"), "اكتب confirm لتأكيد الحذف الجماعي.");
    }
    remove.confirmText = "  CONFIRM ";
    EXPECT_EQ(service.deleteMemberBatch(remove).success, 1);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members"), 0);

    MemberImport import;
    import.tenantId = "org-1";
    import.mode = "create";
    for (const auto& [name, email] : std::vector<std::pair<std::string, std::string>>{
             {"Ben", "ben@example.org"}, {"Cy", "ben@example.org"}, {"Di", "di@example.org"}}) {
        const Member row = memberNamed(name, email);
        import.rows.push_back({.rowNumber = static_cast<long long>(import.rows.size()) + 2,
                               .memberTypeId = row.memberTypeId,
                               .membershipPlanId = row.membershipPlanId,
                               .libraryIds = row.libraryIds,
                               .fieldValues = row.fieldValues});
    }
    const auto imported = service.importMembers(import);
    EXPECT_EQ(imported.success, 2);
    EXPECT_EQ(imported.failed, 1);
    ASSERT_EQ(imported.results.size(), 3u);
    EXPECT_FALSE(imported.results[1].success);
    EXPECT_EQ(countOf("SELECT COUNT(*) FROM members"), 2);
}

// The pass is the store's own work: the service's executor may end before the store does.
TEST_F(SqliteMemberServiceTest, ListReadsStartTheRenewalPassOnTheStoresOwnWork) {
    service.getMembers("org-1", {});
    EXPECT_EQ(executor->pending(), 0u);
    EXPECT_EQ(storeWork().pending(), 1u);
    storeWork().drain();
}

TEST_F(SqliteMemberServiceTest, SettingsAreStoredNormalisedAndPreviewedForTheChosenType) {
    MemberEmailSettings email;
    email.mode = "auto";
    email.domainBase = "  My School.LOCAL ";
    email.domainSuffix = ".AUTO";
    email.separator = "+";
    email.serialDigits = 12;
    const auto saved = service.saveMemberEmailSettings("type-stu", email, "org-1");
    EXPECT_EQ(saved.settings.domainBase, "my-school");
    EXPECT_EQ(saved.settings.domainSuffix, "auto");
    EXPECT_EQ(saved.settings.separator, ".");
    EXPECT_EQ(saved.settings.serialDigits, 8);
    EXPECT_EQ(saved.preview, "student@my-school.auto");
    EXPECT_EQ(service.getMemberEmailSettings("org-1").settings.domainBase, "my-school");

    MemberIdSettings ids;
    ids.mode = "auto";
    ids.prefix = "LIB";
    ids.separator = "-";
    ids.totalDigits = 4;
    ids.startingNumber = 7;
    EXPECT_EQ(service.saveMemberIdSettings("type-stu", ids, "org-1").preview, "LIB-0007");
    EXPECT_EQ(service.getMemberIdSettings("org-1", std::nullopt).settings.prefix, "LIB");
}

TEST(MemberSettingsPreview, EmailSettingsAndSamplesFollowTheirCleaningRules) {
    MemberEmailSettings settings;
    settings.mode = "auto";
    settings.domainSuffix = "com";
    settings.separator = " _x";
    EXPECT_EQ(MemberSettingsPreview::normalizeEmailSettings(settings).domainSuffix, "local");
    EXPECT_EQ(MemberSettingsPreview::normalizeEmailSettings(settings).separator, "_");
    EXPECT_EQ(MemberSettingsPreview::normalizeEmailSettings(MemberEmailSettings{.domainBase = " -- "}).domainBase,
              "library");

    auto normalized = MemberSettingsPreview::normalizeEmailSettings(MemberEmailSettings{.mode = "auto"});
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, Json{{"name", "--Staff--"}}), "staff@library.local");
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, std::nullopt), "member@library.local");
    normalized.source = "member_id";
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, std::nullopt), "mb0001@library.local");
    normalized.mode = "manual";
    EXPECT_EQ(MemberSettingsPreview::emailPreview(normalized, std::nullopt), "");
}

TEST(MemberSettingsPreview, TheFallbackMemberIdAndTheViewPreferences) {
    MemberIdSettings ids;
    ids.mode = "auto";
    ids.prefix = "LIB";
    ids.separator = "-";
    ids.totalDigits = 4;
    ids.startingNumber = 7;
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, std::nullopt), "LIB-0007");
    ids.currentNumber = 12;
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, std::nullopt), "LIB-0013");
    ids.useMemberTypeCode = true;
    ids.memberTypeChars = 2;
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, Json{{"code", "s.T-x"}}), "LIB-sT-0013");
    ids.mode = "manual";
    EXPECT_EQ(MemberSettingsPreview::fallbackMemberIdPreview(ids, std::nullopt), "");

    const std::vector<std::string> offered{"name", "email", "phone"};
    EXPECT_EQ(MemberSettingsPreview::columnOrder(Json::array({"phone", "gone", "name", "name"}), offered),
              (std::vector<std::string>{"phone", "name", "name", "email"}));
    EXPECT_EQ(MemberSettingsPreview::columnOrder(Json("phone"), offered), offered);
    EXPECT_EQ(MemberSettingsPreview::viewMode(Json("grid")), "grid");
    EXPECT_EQ(MemberSettingsPreview::viewMode(Json("Grid")), "table");
    EXPECT_EQ(MemberSettingsPreview::viewMode(std::nullopt), "table");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
