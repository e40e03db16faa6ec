#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/members/domain/member_form_state.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

MemberTypeField formField(const std::string& key, const std::string& type, long long order, bool required = false,
                          const std::string& section = "general") {
    MemberTypeField field;
    field.fieldKey = key;
    field.label = key;
    field.inputType = type;
    field.displayOrder = order;
    field.required = required;
    field.section = section;
    return field;
}

MembershipPlan feePlan(const std::string& id, Json registration, Json membership, std::vector<std::string> libraries = {}) {
    MembershipPlan plan;
    plan.id = id;
    plan.name = "Plan " + id;
    MembershipRuleGroup group;
    for (auto [key, value] : {std::pair{"registration_fee", registration}, std::pair{"membership_fee", membership}}) {
        if (value.is_null()) continue;
        MembershipRule rule;
        rule.ruleKey = key;
        rule.value = value;
        group.rules.push_back(rule);
    }
    plan.ruleGroups.push_back(group);
    plan.libraryIds = std::move(libraries);
    return plan;
}

MemberFormInputs formInputs() {
    MemberFormInputs inputs;
    inputs.tenantId = "org-1";
    MemberType student;
    student.id = "student";
    student.name = "Student";
    student.code = "STU";
    student.fields = {formField("full_name", "text", 1, true), formField("library_card_number", "text", 0, true),
                      formField("email", "email", 2, true),   formField("phone", "phone", 3),
                      formField("notes", "multiline", 4),     formField("house", "single_select", 5, false, "custom"),
                      formField("profile_image", "image", 6)};
    student.fields.back().enabled = true;
    MemberType teacher;
    teacher.id = "teacher";
    teacher.name = "Teacher";
    teacher.code = "TEA";
    teacher.fields = {formField("full_name", "text", 1, true), formField("subject", "text", 2)};
    inputs.memberTypes = {student, teacher};
    inputs.membershipPlans = {feePlan("paid", Json(50), Json("200"), {"lib-2", "lib-3"}), feePlan("free", Json(), Json())};
    for (const char* id : {"lib-1", "lib-2", "lib-3"}) {
        Library library;
        library.id = id;
        library.name = std::string("Library ") + id;
        inputs.libraries.push_back(library);
    }
    inputs.memberIdSettings.settings.mode = "auto";
    inputs.memberIdSettings.settings.useMemberTypeCode = true;
    inputs.memberIdSettings.settings.separator = "-";
    inputs.memberIdSettings.preview = "STU-00001";
    return inputs;
}

MemberFormContext formContext(bool mayPay = true) {
    MemberFormContext context;
    context.adminDialingCode = "+91";
    context.adminCountryIso = "in";
    context.adminCountry = "India";
    context.mayRecordPayment = mayPay;
    return context;
}

TEST(MemberFormStateTest, ANewMemberStartsWithDefaultsFeesAndNoUnsavedChange) {
    MemberFormState form(formInputs(), formContext());
    EXPECT_EQ(form.memberTypeId, "student");
    EXPECT_EQ(form.planId, "paid");
    EXPECT_EQ(form.libraryIds, (std::vector<std::string>{"lib-2", "lib-3"}));
    EXPECT_EQ(form.paymentLibraryId, "lib-2");
    EXPECT_EQ(form.fees().totalMinor(), 25000);
    EXPECT_EQ(memberFeeText(form.fees().totalMinor()), "250.00");
    EXPECT_TRUE(form.collectMembershipFee);
    EXPECT_TRUE(form.showPaymentTab());
    EXPECT_EQ(form.tabCount(), 6);
    EXPECT_EQ(form.values["phone"]["dialing_code"], "+91");
    EXPECT_EQ(form.effectiveMemberId(), "STU-00001");
    EXPECT_FALSE(form.dirty());

    // A reload of the numbering settings replaces the preview without counting as an edit; an
    // older answer that arrives last is dropped.
    const int first = form.beginMemberIdSettingsRequest();
    const int second = form.beginMemberIdSettingsRequest();
    MemberIdSettingsPreview newer = form.memberIdSettings();
    newer.preview = "STU-00002";
    EXPECT_TRUE(form.applyMemberIdSettings(second, newer));
    MemberIdSettingsPreview older = newer;
    older.preview = "STU-00009";
    EXPECT_FALSE(form.applyMemberIdSettings(first, older));
    EXPECT_EQ(form.effectiveMemberId(), "STU-00002");
    EXPECT_FALSE(form.dirty());

    form.setValue("full_name", "  ");
    EXPECT_FALSE(form.dirty()) << "blanks around a value are no change";
    form.setLibraryIds({"lib-3", "lib-2"});
    EXPECT_FALSE(form.dirty()) << "the order of libraries is no change";
    form.setValue("full_name", "Ann");
    EXPECT_TRUE(form.dirty());
}

TEST(MemberFormStateTest, ThePaymentTabNeedsFeesAndThePermission) {
    EXPECT_FALSE(MemberFormState(formInputs(), formContext(false)).showPaymentTab());
    MemberFormInputs free = formInputs();
    std::swap(free.membershipPlans[0], free.membershipPlans[1]);
    MemberFormState form(free, formContext());
    EXPECT_FALSE(form.showPaymentTab());
    EXPECT_FALSE(form.collectMembershipFee);
    EXPECT_EQ(form.tabCount(), 5);
    EXPECT_EQ(form.libraryIds, (std::vector<std::string>{"lib-1", "lib-2", "lib-3"}));

    // Leaving a paid plan while the payment tab is open moves to "Library Access".
    MemberFormState paid(formInputs(), formContext());
    paid.tabIndex = MemberFormState::PaymentTab;
    paid.changePlan("free");
    EXPECT_EQ(paid.tabIndex, MemberFormState::LibraryAccessTab);
    EXPECT_FALSE(paid.financialCollection("2026-03-05"));

    MemberFormInputs negative = formInputs();
    negative.membershipPlans[0] = feePlan("paid", Json(-50), Json(150.5));
    EXPECT_EQ(MemberFormState(negative, formContext()).fees().totalMinor(), 15050);
}

TEST(MemberFormStateTest, SaveChecksComeInOrderAndTheRecordCarriesGeneratedValuesEmpty) {
    MemberFormState form(formInputs(), formContext());
    form.paymentLibraryId = "lib-1";
    auto problem = form.saveProblem();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->message, "Select the library receiving the membership payment.");
    EXPECT_EQ(problem->tab, MemberFormState::PaymentTab);
    form.paymentLibraryId = "lib-3";
    EXPECT_EQ(form.saveProblem()->message, "Name is required.");
    form.setValue("full_name", "Ann Lee");
    EXPECT_EQ(form.saveProblem()->message, "Email is required.");

    MemberFormInputs autoMail = formInputs();
    autoMail.memberEmailSettings.settings.mode = "auto";
    MemberFormState generated(autoMail, formContext());
    generated.setValue("full_name", "Ann Lee");
    generated.paymentReference = "  R-1 ";
    EXPECT_TRUE(generated.formValid());
    EXPECT_EQ(generated.emailPreview(), "ann.lee@library.local");
    const Member member = generated.memberToSave();
    EXPECT_EQ(member.id, "");
    EXPECT_EQ(member.tenantId, "org-1");
    ASSERT_EQ(member.fieldValues.front().fieldKey, "library_card_number");
    EXPECT_EQ(member.fieldValues.front().value, "");
    EXPECT_EQ(member.fieldValues.front().displayValue, "STU-00001");
    const auto email = std::find_if(member.fieldValues.begin(), member.fieldValues.end(),
                                    [](const MemberFieldValue& v) { return v.fieldKey == "email"; });
    EXPECT_EQ(email->value, "");
    const auto payment = generated.financialCollection("2026-03-05");
    ASSERT_TRUE(payment);
    EXPECT_EQ(payment->dump(),
              R"({"library_id":"lib-2","payment_date":"2026-03-05","method":"cash","reference":"R-1"})");

    generated.setLibraryIds({});
    EXPECT_EQ(generated.saveProblem()->message, "Select at least one library.");
}

TEST(MemberFormStateTest, ResetForTheNextMemberKeepsTypeAndPlan) {
    MemberFormInputs inputs = formInputs();
    inputs.initialLibraryIds = std::vector<std::string>{"gone", "lib-1"};
    MemberFormState form(inputs, formContext());
    EXPECT_EQ(form.libraryIds, (std::vector<std::string>{"gone", "lib-1"}));
    form.changeMemberType("teacher");
    EXPECT_FALSE(form.values.contains("phone")) << "values of fields the new type lacks are dropped";
    form.changeMemberType("student");
    form.setValue("full_name", "Ann");
    form.setImage("/tmp/photo.jpg");
    EXPECT_EQ(form.uploadPath(), "/tmp/photo.jpg");
    form.tabIndex = MemberFormState::LibraryAccessTab;
    form.resetForNextMember("Member created successfully.");
    EXPECT_EQ(form.memberTypeId, "student");
    EXPECT_EQ(form.planId, "paid");
    EXPECT_EQ(form.libraryIds, (std::vector<std::string>{"lib-1"}));
    EXPECT_EQ(form.tabIndex, MemberFormState::CommonDataTab);
    EXPECT_EQ(form.notice, "Member created successfully.");
    EXPECT_FALSE(form.imagePath);
    EXPECT_FALSE(form.dirty());
}

TEST(MemberFormStateTest, AnEditStartsUnchangedFromTheStoredRecord) {
    MemberFormInputs inputs = formInputs();
    Member member;
    member.id = "m-1";
    member.memberTypeId = "student";
    member.membershipPlanId = "paid";
    member.status = "blocked";
    member.fullName = "Ann Lee";
    member.email = "ann@example.org";
    member.phone = "9876543210";
    member.dialingCode = "+880";
    member.libraryIds = {"lib-3"};
    member.profileImage = "/data/profiles/m-1.jpg";
    member.membershipExpiryDate = "2027-01-31";
    MemberFieldValue id;
    id.fieldKey = "library_card_number";
    id.value = "C-7";
    member.fieldValues.push_back(id);
    MemberFieldValue phone;
    phone.fieldKey = "phone";
    phone.value = "01711000000";
    member.fieldValues.push_back(phone);
    inputs.member = member;
    MemberFormState form(inputs, formContext());
    EXPECT_FALSE(form.dirty());
    EXPECT_FALSE(form.showPaymentTab());
    EXPECT_FALSE(form.memberIdIsAuto()) << "an existing member's id is never generated";
    EXPECT_EQ(form.effectiveMemberId(), "C-7");
    EXPECT_EQ(form.values["phone"]["phone"], "01711000000");
    EXPECT_EQ(form.values["phone"]["dialing_code"], "+880");
    EXPECT_EQ(form.values["email"], "ann@example.org");
    EXPECT_EQ(form.expiryPreview(CalendarDate{2026, 3, 5}), "2027-01-31");
    EXPECT_FALSE(form.uploadPath()) << "an unchanged photo is not uploaded again";
    form.changePlan("free");
    EXPECT_EQ(form.expiryPreview(CalendarDate{2026, 3, 5}), "2027-03-05");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
