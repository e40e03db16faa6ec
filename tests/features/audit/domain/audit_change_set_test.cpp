#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/models/audit_log_entry.h"
#include "features/audit/domain/audit_actor_image.h"
#include "features/audit/domain/audit_actor_text.h"
#include "features/audit/domain/audit_change_set.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

std::optional<Json> parsed(const char* text) {
    if (text == nullptr) return std::nullopt;
    return Json::parse(text);
}

// "key|heading|before|after" per change, to compare a whole change set at once.
std::vector<std::string> described(const std::vector<AuditChange>& changes) {
    std::vector<std::string> lines;
    for (const AuditChange& change : changes) {
        lines.push_back(change.key + "|" + auditChangeHeading(change) + "|" + formatAuditValue(change.oldValue) + "|" +
                        formatAuditValue(change.newValue));
    }
    return lines;
}

struct ChangeSetCase {
    const char* name;
    const char* oldValues;
    const char* newValues;
    std::vector<std::string> expected;
};

TEST(AuditChangeSetTest, ListsOnlyFieldsWhoseShownValueDiffers) {
    const std::vector<ChangeSetCase> cases = {
        {"both empty", "{}", nullptr, {}},
        {"created record lists every non-empty field", nullptr,
         R"({"title":"Dune","subtitle":"","pages":412,"notes":null})",
         {"pages|Pages|N/A|412", "title|Title|N/A|Dune"}},
        {"absent and empty text are equal", R"({})", R"({"subtitle":""})", {}},
        {"a number and its text are equal", R"({"copies":1})", R"({"copies":"1"})", {}},
        {"search_index is never shown", R"({"search_index":"a b"})", R"({"search_index":"c d"})", {}},
        {"capitals sort before small letters", R"({"b":1,"Zed":1,"a":1})", R"({"b":2,"Zed":2,"a":2})",
         {"Zed|Zed|1|2", "a|A|1|2", "b|B|1|2"}},
        {"booleans, lists and maps are worded", R"({"is_active":false,"tags":["x"],"hours":{"mon":"9-5"}})",
         R"({"is_active":true,"tags":[],"hours":{"mon":"9-5","tue":null}})",
         {"hours|Hours|mon: 9-5|mon: 9-5, tue: null", "is_active|Is Active|No|Yes", "tags|Tags|x|"}},
        {"removed key shows N/A after", R"({"call_number":"QA 76"})", R"({})", {"call_number|Call Number|QA 76|N/A"}},
        {"custom fields by label, compared by display value",
         R"({"field_values":[{"field_key":"shelf","label":"Shelf Mark","value":"A1"},{"field_key":" ","value":"x"},
                             {"field_key":"grade","value":"3","display_value":"Grade 3"}]})",
         R"({"field_values":[{"field_key":"shelf","label":"Shelf Mark","display_value":"B2","value":"zz"},
                             {"field_key":"grade","value":"4","display_value":"Grade 3"},{"field_key":"ebook","value_json":true}]})",
         {"field:ebook|Ebook|N/A|Yes", "field:shelf|Shelf Mark|A1|B2"}},
        {"field_values that is not a list is an ordinary key", R"({"field_values":"a"})", R"({"field_values":"b"})",
         {"field_values|Field Values|a|b"}},
    };
    for (const ChangeSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(described(buildAuditChangeSet(parsed(c.oldValues), parsed(c.newValues))), c.expected);
    }
}

TEST(AuditChangeSetTest, LabelComesFromNewValueThenOldValue) {
    const auto changes = buildAuditChangeSet(parsed(R"({"x":{"label":"Old Label","value":1}})"),
                                             parsed(R"({"x":{"label":"  ","value":2}})"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].label, "Old Label");
    EXPECT_EQ(formatAuditValue(changes[0].newValue), "2");
}

TEST(AuditChangeSetTest, FieldNamesAndValueWords) {
    EXPECT_EQ(formatFieldName("publication_year"), "Publication Year");
    EXPECT_EQ(formatFieldName("  ISBN  number__x "), "ISBN Number X");
    EXPECT_EQ(formatFieldName("élan vital"), "Élan Vital");
    EXPECT_EQ(formatAuditValue(Json(1.5)), "1.5");
    EXPECT_EQ(formatAuditValue(Json(false), {"—", "نعم", "لا"}), "لا");
    EXPECT_EQ(formatAuditValue(std::nullopt, {"—", "نعم", "لا"}), "—");
}

TEST(AuditActorTextTest, PillNameInitialsAndRole) {
    AuditLogEntry entry;
    EXPECT_EQ(auditActorPillName(entry), std::nullopt);  // the card shows "System"
    entry.actorEmail = "desk@example.org";
    EXPECT_EQ(auditActorPillName(entry), "desk@example.org");
    entry.actorName = "Stored Name";
    EXPECT_EQ(auditActorPillName(entry), "Stored Name");
    entry.actor = AuditActor{.email = "actor@example.org"};
    EXPECT_EQ(auditActorPillName(entry), "actor@example.org");

    EXPECT_EQ(auditActorInitials("  rahim   uddin khan "), "RU");
    EXPECT_EQ(auditActorInitials("Cher"), "C");
    EXPECT_EQ(auditActorInitials("   "), "U");
    EXPECT_EQ(auditActorInitials("Unknown User"), "UU");
    // A letter with a combining mark is one user-perceived character.
    EXPECT_EQ(auditActorInitials("e\xCC\x81mile zola"), "E\xCC\x81Z");

    EXPECT_EQ(formatActorRole(std::nullopt), std::nullopt);
    EXPECT_EQ(formatActorRole(" "), std::nullopt);
    EXPECT_EQ(formatActorRole("ADMIN"), "Admin");
    EXPECT_EQ(formatActorRole(" sub_librarian "), "Sub Librarian");

    EXPECT_EQ(auditEventKind("delete"), AuditEventKind::Deleted);
    EXPECT_EQ(auditEventKind("MIGRATE"), AuditEventKind::Migrated);
    EXPECT_EQ(auditEventKind(""), AuditEventKind::Updated);
}

TEST(AuditActorImageTest, ReadsOnlyHttpsAndProfilePictures) {
    testing::TemporaryDirectory temp;
    const auto profiles = temp.path() / "profiles";
    std::filesystem::create_directories(profiles);
    std::ofstream(profiles / "me.png") << "png";
    std::ofstream(temp.path() / "secret.txt") << "x";
    const std::vector<std::filesystem::path> folders{profiles};
    using Kind = ActorImageSource::Kind;

    EXPECT_EQ(resolveActorImage(std::nullopt, folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage("  ", folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage(" https://cdn.example.org/a.png ", folders).location, "https://cdn.example.org/a.png");
    EXPECT_EQ(resolveActorImage("http://cdn.example.org/a.png", folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage("file:///etc/passwd", folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage((profiles / "me.png").string(), folders).kind, Kind::File);
    EXPECT_EQ(resolveActorImage((profiles / "missing.png").string(), folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage((profiles / ".." / "secret.txt").string(), folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage((temp.path() / "secret.txt").string(), folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage("profiles/me.png", folders).kind, Kind::None);
    EXPECT_EQ(resolveActorImage(profiles.string(), folders).kind, Kind::None);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
