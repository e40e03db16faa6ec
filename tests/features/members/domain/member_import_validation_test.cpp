#include <gtest/gtest.h>

#include <algorithm>

#include "core/localization/member_import_texts.h"
#include "core/utils/text.h"
#include "features/members/domain/member_import_validation.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

MemberTypeField field(std::string key, std::string label, std::string inputType, bool required = false,
                      std::vector<std::string> options = {}, bool unique = false) {
    MemberTypeField f;
    f.fieldKey = std::move(key);
    f.label = std::move(label);
    f.inputType = std::move(inputType);
    f.required = required;
    f.options = std::move(options);
    if (unique) f.validation = {{"unique", true}};
    return f;
}

MemberType studentType() {
    MemberType type;
    type.id = "type-student";
    type.name = "Student";
    type.code = "STU";
    type.defaultPasswordConfigured = true;
    type.fields = {field("library_card_number", "Member ID", "text", true, {}, true),
                   field("full_name", "Full Name", "text", true),
                   field("email", "Email", "email", true, {}, true),
                   field("phone", "Phone", "phone"),
                   field("date_of_birth", "Date of Birth", "date"),
                   field("gender", "Gender", "single_select", false, {"Male", "Female", "Other", "Rather Not Say"}),
                   field("interests", "Interests", "multi_select", false, {"Chess", "Science Fiction", "Art"}),
                   field("age", "Age", "number")};
    return type;
}

MemberType staffType() {
    MemberType type;
    type.id = "type-staff";
    type.name = "Staff";
    type.defaultPasswordConfigured = true;
    type.fields = {field("library_card_number", "Member ID", "text", true, {}, true),
                   field("full_name", "Full Name", "text", true), field("email", "Email", "email", true, {}, true),
                   field("department", "Department", "text")};
    return type;
}

MemberImportContext context(int libraryCount = 2) {
    MemberImportContext c;
    c.memberTypes = {studentType(), staffType()};
    MembershipPlan basic;
    basic.id = "plan-basic";
    basic.name = "Basic Plan";
    MembershipPlan gold;
    gold.id = "plan-gold";
    gold.name = "Gold";
    gold.code = "GLD";
    c.membershipPlans = {basic, gold};
    for (int i = 0; i < libraryCount; ++i) {
        Library library;
        library.id = "lib-" + std::to_string(i + 1);
        library.name = i == 0 ? "Main Library" : "Branch " + std::to_string(i);
        c.libraries.push_back(library);
    }
    c.country = Country{"Bangladesh", "BD", "+880"};
    return c;
}

Member member(std::string id, std::string memberId, std::string email, std::string phoneNote = {}) {
    Member m;
    m.id = std::move(id);
    m.email = email;
    MemberFieldValue value;
    value.fieldKey = "library_card_number";
    value.displayValue = memberId;
    value.value = memberId;
    m.fieldValues.push_back(value);
    MemberFieldValue mail;
    mail.fieldKey = "email";
    mail.displayValue = email;
    m.fieldValues.push_back(mail);
    (void)phoneNote;
    return m;
}

const std::vector<std::string> kHeaders = {"Member Type", "Plan",  "Libraries", "Member ID", "Full Name", "Email",
                                           "Phone",       "Date of Birth", "Gender", "Interests", "Age", "Status",
                                           "Photo", "Department"};

struct RowCells {
    std::string type = "Student";
    std::string plan;
    std::string libraries = "Main Library";
    std::string memberId = "M-1";
    std::string name = "Rahim Uddin";
    std::string email = "rahim@example.com";
    std::string phone;
    std::string birth;
    std::string gender;
    std::string interests;
    std::string age;
    std::string status;
    std::string photo;
    std::string department;

    std::vector<std::string> cells() const {
        return {type, plan, libraries, memberId, name, email, phone, birth, gender, interests, age, status, photo, department};
    }
};

MemberImportSpreadsheet sheetOf(const std::vector<RowCells>& rows) {
    MemberImportSpreadsheet sheet{kHeaders, {}};
    long long number = 2;
    for (const auto& row : rows) sheet.rows.push_back({number++, row.cells()});
    return sheet;
}

std::vector<std::string> codes(const MemberPreviewRow& row) {
    std::vector<std::string> out;
    for (const auto& issue : row.issues) out.push_back(issue.code);
    return out;
}

const MemberImportTexts& english() { return memberImportTextsEnglish(); }

std::vector<MemberPreviewRow> build(const std::vector<RowCells>& rows, MemberImportPassState state = {},
                                    std::vector<Member> existing = {}, MemberImportContext ctx = context()) {
    if (!state.importDateFormat) state.importDateFormat = "d/m/Y";
    const MemberImportValidator validator(std::move(ctx), english(), std::move(existing));
    return validator.buildRows(sheetOf(rows), state);
}

TEST(MemberImportValidation, ResolvesTypePlanAndLibrariesByLookupForm) {
    RowCells emptyType;
    emptyType.type = "";
    RowCells unknownPlan;
    unknownPlan.plan = "Platinum";
    RowCells codes1;
    codes1.type = "  stu ";
    codes1.plan = "gld";
    codes1.libraries = "main   LIBRARY; main library | Branch 1";
    RowCells mixed;
    mixed.libraries = "Main Library, Nowhere";
    RowCells noLibrary;
    noLibrary.libraries = "";
    int next = 0;
    for (RowCells* row : {&emptyType, &unknownPlan, &codes1, &mixed, &noLibrary}) {
        row->memberId = "M-" + std::to_string(++next);
        row->email = "m" + std::to_string(next) + "@example.com";
    }
    const auto rows = build({emptyType, unknownPlan, codes1, mixed, noLibrary});

    EXPECT_EQ(codes(rows[0]), (std::vector<std::string>{"member_type_invalid", "password_required"}));
    EXPECT_EQ(rows[0].planName, "Basic Plan");  // an empty plan cell takes the first plan
    EXPECT_EQ(codes(rows[1]), (std::vector<std::string>{"plan_invalid"}));
    EXPECT_TRUE(rows[2].valid());
    EXPECT_EQ(rows[2].typeName, "Student");
    EXPECT_EQ(rows[2].payload.membershipPlanId, "plan-gold");
    EXPECT_EQ(rows[2].payload.libraryIds, (std::vector<std::string>{"lib-1", "lib-2"}));
    EXPECT_EQ(rows[2].libraryNames, "Main Library, Branch 1");
    EXPECT_EQ(codes(rows[3]), (std::vector<std::string>{"library_unmatched"}));
    EXPECT_EQ(rows[3].errors.front(), "Unknown library: Nowhere");
    EXPECT_EQ(rows[3].payload.libraryIds, (std::vector<std::string>{"lib-1"}));
    EXPECT_EQ(codes(rows[4]), (std::vector<std::string>{"library_required"}));

    // With exactly one library an empty cell takes it.
    const auto single = build({noLibrary}, {}, {}, context(1));
    EXPECT_TRUE(single[0].valid());
    EXPECT_EQ(single[0].payload.libraryIds, (std::vector<std::string>{"lib-1"}));
}

TEST(MemberImportValidation, ChecksFieldValuesByInputType) {
    RowCells good;
    good.gender = "F";
    good.interests = "chess; science   fiction |";
    good.status = "BLOCKED";
    good.birth = "03/04/2001";
    good.phone = "01711000000";
    good.age = "-12.5";
    RowCells bad;
    bad.memberId = "M-2";
    bad.email = "not an email";
    bad.phone = "+8801711000000";
    bad.birth = "31/04/2001";
    bad.gender = "Maybe";
    bad.interests = "Chess, Golf";
    bad.age = "12a";
    bad.status = "retired";
    RowCells foreignPhone;
    foreignPhone.memberId = "M-3";
    foreignPhone.email = "c@example.com";
    foreignPhone.phone = "+4407700900000";
    foreignPhone.gender = "rns";
    RowCells outside;
    outside.memberId = "M-4";
    outside.email = "d@example.com";
    outside.department = "Physics";

    MemberImportPassState state;
    state.importDateFormat = "m/d/Y";  // the message still names the organization's pattern
    const auto rows = build({good, bad, foreignPhone, outside}, state);

    EXPECT_TRUE(rows[0].valid()) << rows[0].statusText;
    EXPECT_EQ(rows[0].statusText, "OK");
    EXPECT_EQ(rows[0].payload.status, "blocked");
    const auto valueOf = [](const MemberPreviewRow& row, const std::string& key) {
        for (const auto& value : row.payload.fieldValues) {
            if (value.fieldKey == key) return value.value;
        }
        return nlohmann::ordered_json();
    };
    EXPECT_EQ(valueOf(rows[0], "gender"), "Female");
    EXPECT_EQ(valueOf(rows[0], "interests"), (nlohmann::ordered_json{"chess", "science   fiction"}));
    EXPECT_EQ(valueOf(rows[0], "date_of_birth"), "2001-03-04");  // read with the settled m/d/Y
    EXPECT_EQ(valueOf(rows[0], "phone"),
              (nlohmann::ordered_json{{"dialing_code", "+880"}, {"country", "Bangladesh"}, {"country_iso", "bd"},
                                      {"phone", "01711000000"}}));

    EXPECT_EQ(codes(rows[1]), (std::vector<std::string>{"invalid_email", "phone_country_code", "invalid_date",
                                                        "invalid_option", "invalid_option", "invalid_number"}));
    EXPECT_EQ(rows[1].errors[2], "Date of Birth must use the organization date format d/m/Y.");
    EXPECT_EQ(rows[1].issues[1].dialingCode, "+880");
    ASSERT_TRUE(rows[1].issues[1].fieldDefinition);
    EXPECT_EQ(rows[1].issues[1].fieldDefinition->fieldKey, "phone");
    EXPECT_EQ(rows[1].payload.status, "active");  // an unknown status raises nothing

    EXPECT_TRUE(rows[2].valid()) << rows[2].statusText;
    EXPECT_EQ(valueOf(rows[2], "gender"), "Rather Not Say");

    // A Student row filling a column only Staff has.
    EXPECT_EQ(codes(rows[3]), (std::vector<std::string>{"field_not_in_member_type"}));
    EXPECT_EQ(rows[3].errors[0], "Department has a value, but it is not enabled for member type Student.");
}

TEST(MemberImportValidation, RequiredFieldsRespectGeneratedIdsAndEmails) {
    RowCells blank;
    blank.memberId = "";
    blank.email = "";
    blank.name = "";
    EXPECT_EQ(codes(build({blank})[0]), (std::vector<std::string>{"required", "required", "required"}));

    MemberImportContext generated = context();
    generated.memberIdSettings.settings.mode = "auto";
    generated.memberEmailSettings.settings.mode = "auto";
    EXPECT_EQ(codes(build({blank}, {}, {}, generated)[0]), (std::vector<std::string>{"required"}));
}

TEST(MemberImportValidation, FindsDuplicatesWithinTheFileAndAgainstOtherMembers) {
    RowCells first;
    RowCells second;
    second.memberId = "M-2";
    second.email = "  RAHIM@example.com ";
    RowCells third;
    third.memberId = "m-1";
    third.email = "third@example.com";
    const auto rows = build({first, second, third});
    EXPECT_TRUE(rows[0].valid());
    EXPECT_EQ(codes(rows[1]), (std::vector<std::string>{"duplicate_field"}));
    EXPECT_EQ(rows[1].errors[0], "Email is duplicated in this spreadsheet.");
    EXPECT_EQ(codes(rows[2]), (std::vector<std::string>{"duplicate_field"}));

    // In update mode a row is no duplicate of the member it updates, but is of another member.
    MemberImportPassState update;
    update.mode = "update";
    RowCells other;
    other.memberId = "M-9";
    other.email = "taken@example.com";
    const auto updated = build({first, other}, update,
                               {member("id-1", "M-1", "rahim@example.com"), member("id-2", "M-7", "taken@example.com"),
                                member("id-9", "M-9", "nine@example.com")});
    EXPECT_TRUE(updated[0].valid()) << updated[0].statusText;
    EXPECT_EQ(updated[0].payload.id, "id-1");
    // Matched to id-2 by e-mail (earlier in the list), while its Member ID belongs to id-9.
    EXPECT_EQ(codes(updated[1]), (std::vector<std::string>{"duplicate_field"}));
}

TEST(MemberImportValidation, EmailAndMemberIdAreUniqueWhateverTheStoredTypeSays) {
    // A type stored before the identity fields were kept unique carries no flag on either.
    MemberImportContext older = context();
    for (MemberType& type : older.memberTypes) {
        for (MemberTypeField& f : type.fields) f.validation = nlohmann::ordered_json::object();
    }
    RowCells first;
    RowCells second;
    second.memberId = "M-2";
    second.email = "Rahim@Example.com";
    RowCells third;
    third.memberId = "m-1";
    third.email = "third@example.com";
    const auto rows = build({first, second, third}, {}, {}, older);
    EXPECT_TRUE(rows[0].valid());
    EXPECT_EQ(codes(rows[1]), (std::vector<std::string>{"duplicate_field"}));
    EXPECT_EQ(codes(rows[2]), (std::vector<std::string>{"duplicate_field"}));
}

TEST(MemberImportValidation, AppliesTheModeChecks) {
    RowCells known;
    RowCells unknown;
    unknown.memberId = "NEW-1";
    unknown.email = "new@example.com";
    const std::vector<Member> existing = {member("id-1", "m-1", "someone@example.com")};
    const auto run = [&](const std::string& mode) {
        MemberImportPassState state;
        state.mode = mode;
        return build({known, unknown}, state, existing);
    };
    const auto created = run("create");
    EXPECT_EQ(codes(created[0]), (std::vector<std::string>{"duplicate_field", "mode_existing"}));
    EXPECT_EQ(created[0].errors.back(), "Existing");
    EXPECT_TRUE(created[1].valid());
    const auto updated = run("update");
    EXPECT_TRUE(updated[0].valid());
    EXPECT_EQ(codes(updated[1]), (std::vector<std::string>{"mode_not_found"}));
    EXPECT_EQ(updated[1].errors.back(), "Not found");
    const auto upserted = run("upsert");
    EXPECT_TRUE(upserted[0].valid());
    EXPECT_TRUE(upserted[1].valid());
    EXPECT_EQ(upserted[0].payload.id, "id-1");
    EXPECT_FALSE(upserted[1].payload.id);

    MemberImportContext noPassword = context();
    noPassword.memberTypes[0].defaultPasswordConfigured = false;
    EXPECT_EQ(codes(build({unknown}, {}, {}, noPassword)[0]), (std::vector<std::string>{"password_required"}));
}

TEST(MemberImportValidation, MatchesPhotosAndAppliesFixes) {
    RowCells byCell;
    byCell.photo = "C:\\Pics\\M17.PNG";
    RowCells missing;
    missing.memberId = "LIB 001";
    missing.email = "b@example.com";
    missing.name = "Karim";
    missing.photo = "gone.jpg";
    RowCells byName;
    byName.memberId = "M-3";
    byName.email = "c@example.com";
    byName.name = "Salma Begum";
    MemberImportPassState state;
    state.images = {{"m17.png", {"/tmp/a/m17.png", "A"}}, {"lib   001.png", {"/tmp/a/lib.png", "B"}},
                    {"salma begum.webp", {"/tmp/a/salma.webp", "C"}}};
    auto rows = build({byCell, missing, byName}, state);
    EXPECT_EQ(rows[0].imagePath, "/tmp/a/m17.png");
    EXPECT_EQ(rows[1].imagePath, "/tmp/a/lib.png");  // by Member ID once the photo cell misses
    EXPECT_TRUE(rows[1].valid());
    EXPECT_EQ(rows[2].imageBytes, "C");

    // A photo cell naming nothing in the archive warns but stays ready; ignoring the image
    // silences it. Two rows with the same name match nothing by name.
    RowCells orphan = missing;
    orphan.memberId = "M-4";
    RowCells ignored = orphan;
    ignored.memberId = "M-5";
    ignored.email = "f@example.com";
    RowCells twin = byName;
    twin.memberId = "M-6";
    twin.email = "e@example.com";
    state.fixes[3].ignoreProfileImage = true;
    rows = build({orphan, ignored, byName, twin}, state);
    EXPECT_EQ(codes(rows[0]), (std::vector<std::string>{"image_missing"}));
    EXPECT_TRUE(rows[0].readyToImport());
    EXPECT_EQ(rows[0].statusText, "Profile image was not found in the selected ZIP.");
    EXPECT_TRUE(codes(rows[1]).empty());
    EXPECT_FALSE(rows[2].imagePath);
    EXPECT_FALSE(rows[3].imagePath);

    // A fix replaces the value whatever column held it, and an empty fix empties it.
    MemberImportPassState fixed;
    fixed.fixes[2].values = {{"member_type", "Staff"}, {"email", ""}};
    fixed.fixes[2].skip = true;
    const auto fixedRows = build({byName}, fixed);
    EXPECT_EQ(fixedRows[0].typeName, "Staff");
    EXPECT_EQ(codes(fixedRows[0]), (std::vector<std::string>{"required"}));
    EXPECT_TRUE(fixedRows[0].skipped);
    EXPECT_EQ(fixedRows[0].reportValues[0], "Student");  // the report keeps the cells as read
}

TEST(MemberImportValidation, ReportsProgressAndFiltersThePreview) {
    std::vector<RowCells> many(2500);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].memberId = "M-" + std::to_string(i);
        many[i].email = "m" + std::to_string(i) + "@example.com";
    }
    many[3].email = "broken";
    many[4].photo = "nowhere.png";
    MemberImportPassState state;
    state.importDateFormat = "d/m/Y";
    state.fixes[7].skip = true;  // the row numbered 7 is many[5]
    const MemberImportValidator validator(context(), english());
    std::vector<int> percents;
    const auto rows = validator.buildRows(sheetOf(many), state, [&](int percent) { percents.push_back(percent); });
    EXPECT_EQ(percents, (std::vector<int>{0, 40, 80, 100}));

    EXPECT_EQ(filterMemberPreviewRows(rows, "errors", "").size(), 1u);
    const auto warnings = filterMemberPreviewRows(rows, "warnings", "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0]->rowNumber, 6);
    EXPECT_EQ(filterMemberPreviewRows(rows, "skipped", "").size(), 1u);
    EXPECT_EQ(filterMemberPreviewRows(rows, "ready", "").size(), 2498u);
    EXPECT_EQ(filterMemberPreviewRows(rows, "all", "").size(), 2500u);
    EXPECT_EQ(filterMemberPreviewRows(rows, "errors", "VALID EMAIL").size(), 1u);
    EXPECT_EQ(filterMemberPreviewRows(rows, "all", " m-2499 ").front()->rowNumber, 2501);
}

TEST(MemberImportValidation, LooksExistingMembersUpThroughTheStoreMemberIdsFirstWhenOffered) {
    RowCells known;
    known.memberId = " m-1 ";
    RowCells byEmail;
    byEmail.memberId = "M-2";
    byEmail.email = "Second@Example.com";
    // The Member ID names one member and the e-mail another: the Member ID counts.
    RowCells both;
    both.memberId = "M-3";
    both.email = "second@example.com";
    const std::vector<MemberImportMatch> stored = {
        {"id-1", "M-1", "x@example.com"}, {"id-2", "OTHER", "second@example.com"}, {"id-3", "m-3", "third@example.com"}};
    std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> asked;
    const MemberImportMatchLookup lookup = [&](const std::vector<std::string>& ids, const std::vector<std::string>& emails) {
        asked.emplace_back(ids, emails);
        std::vector<MemberImportMatch> found;
        for (const auto& match : stored) {
            const bool named = std::find(ids.begin(), ids.end(), toLowerAscii(match.memberId)) != ids.end() ||
                               std::find(emails.begin(), emails.end(), match.email) != emails.end();
            if (named) found.push_back(match);
        }
        return std::optional<std::vector<MemberImportMatch>>(found);
    };
    MemberImportPassState state;
    state.mode = "update";
    state.importDateFormat = "d/m/Y";
    // The page's list is not consulted when the store answers.
    const MemberImportValidator validator(context(), english(), {member("id-page", "M-2", "page@example.com")}, lookup);
    const auto rows = validator.buildRows(sheetOf({known, byEmail, both}), state);
    // First every Member ID, then the e-mails of the rows whose Member ID named nobody.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first, (std::vector<std::string>{"m-1", "m-2", "m-3"}));
    EXPECT_TRUE(asked[0].second.empty());
    EXPECT_TRUE(asked[1].first.empty());
    EXPECT_EQ(asked[1].second, (std::vector<std::string>{"second@example.com"}));
    EXPECT_EQ(rows[0].payload.id, "id-1");
    EXPECT_EQ(rows[1].payload.id, "id-2");
    EXPECT_EQ(rows[2].payload.id, "id-3");
}

TEST(MemberImportTexts, KeepPlaceholdersInOrderInEveryLanguage) {
    const auto placeholders = [](std::string_view text) {
        std::vector<std::string> names;
        for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
            names.emplace_back(text.substr(at, text.find('}', at) - at + 1));
        }
        return names;
    };
    const MemberImportTexts& en = memberImportTextsEnglish();
    for (const MemberImportTexts* other : {&memberImportTextsBengali(), &memberImportTextsArabic()}) {
        for (auto member : {&MemberImportTexts::libraryUnmatched, &MemberImportTexts::fieldNotInMemberType,
                            &MemberImportTexts::invalidDate, &MemberImportTexts::required, &MemberImportTexts::invalidEmail,
                            &MemberImportTexts::invalidNumber, &MemberImportTexts::phoneCountryCode,
                            &MemberImportTexts::invalidOption, &MemberImportTexts::duplicateField,
                            &MemberImportTexts::sampleTitle}) {
            EXPECT_EQ(placeholders(other->*member), placeholders(en.*member)) << other->*member;
        }
    }
    EXPECT_EQ(fillMemberImportText("{label} is {type}.", {{"type", "B"}, {"label", "A"}}), "A is B.");
}

TEST(MemberImportValidation, ACleanRowReadsItsStatusInTheScreensLanguage) {
    RowCells clean;
    clean.memberId = "M-1";
    clean.email = "m1@example.com";
    const std::pair<const MemberImportTexts*, const char*> cases[] = {
        {&memberImportTextsEnglish(), "OK"}, {&memberImportTextsBengali(), "ঠিক আছে"}, {&memberImportTextsArabic(), "سليم"}};
    for (const auto& [texts, status] : cases) {
        const MemberImportValidator validator(context(), *texts);
        MemberImportPassState state;
        state.importDateFormat = "d/m/Y";
        const auto rows = validator.buildRows(sheetOf({clean}), state);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0].valid()) << rows[0].statusText;
        EXPECT_EQ(rows[0].statusText, status);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
