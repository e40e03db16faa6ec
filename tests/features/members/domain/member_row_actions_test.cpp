#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/members/domain/member_profile_summary.h"
#include "features/members/domain/member_row_actions.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

MembershipPlan renewalPlan(const std::string& id, Json fee) {
    MembershipPlan plan;
    plan.id = id;
    plan.name = "Plan " + id;
    MembershipRuleGroup group;
    MembershipRule rule;
    rule.ruleKey = "renewal_fee";
    rule.value = std::move(fee);
    group.rules.push_back(rule);
    plan.ruleGroups.push_back(group);
    return plan;
}

std::vector<Library> renewalLibraries() {
    std::vector<Library> libraries;
    for (const char* id : {"lib-1", "lib-2", "lib-3"}) {
        Library library;
        library.id = id;
        library.name = id;
        libraries.push_back(library);
    }
    return libraries;
}

TEST(MemberRowActionsTest, DeleteIsConfirmedByTheStoredCardNumberFirst) {
    Member member;
    member.id = "uuid-1";
    MemberFieldValue card;
    card.fieldKey = "library_card_number";
    card.displayValue = " ";
    card.value = " C-42 ";
    member.fieldValues.push_back(card);
    member.fullName = "Ann";
    EXPECT_EQ(deleteMemberLabel(member), "C-42");
    member.fieldValues.clear();
    EXPECT_EQ(deleteMemberLabel(member), "Ann");
    member.fullName = " ";
    member.email = "ann@x.org";
    EXPECT_EQ(deleteMemberLabel(member), "ann@x.org");
    member.email.reset();
    EXPECT_EQ(deleteMemberLabel(member), "uuid-1");

    EXPECT_EQ(nextMemberStatus("active"), "inactive");
    EXPECT_EQ(nextMemberStatus("suspended"), "active");
    EXPECT_EQ(nextMemberStatus("blocked"), "active");
    EXPECT_EQ(defaultMemberCardListName(2026, 3, 5), "Card List - 5/3/2026");
}

TEST(MemberRowActionsTest, PaymentSlipNumberIsTheFirstWithANumber) {
    Member member;
    EXPECT_FALSE(memberPaymentDocumentNumber(member));
    member.accounts = Json{{"documents", Json::array({Json{{"document_type", "invoice"}, {"document_number", "I-1"}},
                                                      Json{{"document_type", "payment_slip"}, {"document_number", " "}},
                                                      Json{{"document_type", "payment_slip"}, {"document_number", " PS-9 "}}})}};
    EXPECT_EQ(memberPaymentDocumentNumber(member), "PS-9");
}

TEST(MemberRowActionsTest, RenewalOfferReadsTheFeeAndTheCollectingLibrary) {
    Member member;
    member.membershipPlanId = "p";
    member.libraryIds = {"lib-3", "lib-2"};
    const auto libraries = renewalLibraries();

    auto offer = memberRenewalOffer(member, {renewalPlan("p", Json("25"))}, libraries, std::string("lib-1"), true);
    EXPECT_TRUE(offer.mayCollect);
    EXPECT_EQ(offer.fee.minor, 2500);
    EXPECT_EQ(offer.planName, "-");
    ASSERT_EQ(offer.libraries.size(), 2u);
    EXPECT_EQ(offer.libraries.front().id, "lib-2") << "the page's order";
    EXPECT_EQ(offer.defaultLibrary, "lib-2");
    EXPECT_EQ(memberRenewalOffer(member, {renewalPlan("p", Json("25"))}, libraries, std::string("lib-3"), true)
                  .defaultLibrary,
              "lib-3");
    EXPECT_FALSE(memberRenewalOffer(member, {renewalPlan("p", Json("25"))}, libraries, std::nullopt, false).mayCollect);

    // An unreadable fee is reported as such, never as a free renewal.
    offer = memberRenewalOffer(member, {renewalPlan("p", Json("ten"))}, libraries, std::nullopt, true);
    EXPECT_EQ(offer.fee.state, MemberPlanFee::State::Unreadable);
    EXPECT_FALSE(offer.mayCollect);
    // An inactive plan is not among the active ones: no fee.
    offer = memberRenewalOffer(member, {}, libraries, std::nullopt, true);
    EXPECT_EQ(offer.fee.state, MemberPlanFee::State::None);
}

TEST(MemberRowActionsTest, ConfirmingTheRenewalBuildsThePaymentOrSaysWhatIsMissing) {
    MemberRenewalChoice choice;
    EXPECT_EQ(confirmMemberRenewal(choice, "2026-03-05").kind, MemberRenewalAnswer::Kind::RenewWithoutFee);
    choice.collectFee = true;
    EXPECT_EQ(confirmMemberRenewal(choice, "2026-03-05").kind, MemberRenewalAnswer::Kind::NeedsLibrary);
    choice.libraryId = "lib-2";
    choice.method = "upi";
    choice.reference = "   ";
    const auto answer = confirmMemberRenewal(choice, "2026-03-05");
    ASSERT_EQ(answer.kind, MemberRenewalAnswer::Kind::RenewWithFee);
    EXPECT_EQ(answer.payment->dump(),
              R"({"library_id":"lib-2","payment_date":"2026-03-05","method":"upi","reference":""})");
}

// The member overview derives its lines from the record alone.
MemberFieldValue profileField(const std::string& key, const std::string& display, const std::string& label = "") {
    MemberFieldValue value;
    value.fieldKey = key;
    value.value = display;
    value.displayValue = display;
    if (!label.empty()) value.label = label;
    return value;
}

TEST(MemberProfileSummaryTest, InitialsTakeTheFirstAndLastWord) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Ann", "A"}, {"  mary   jane\tdoe  ", "MD"}, {"", "?"}, {"   ", "?"}, {"ali", "A"}, {"ömer faruk", "ÖF"}};
    for (const auto& [name, initials] : cases) EXPECT_EQ(memberInitials(name), initials) << name;
}

TEST(MemberProfileSummaryTest, APhoneNeedsItsNumberAndCarriesItsDialingCode) {
    Member member;
    member.dialingCode = "+880";
    member.phone = " 0171 ";
    EXPECT_EQ(memberPhoneText(member), "+880 0171");
    member.dialingCode = " ";
    EXPECT_EQ(memberPhoneText(member), "0171");
    member.dialingCode = "+880";
    member.phone = "  ";
    EXPECT_EQ(memberPhoneText(member), "");
}

TEST(MemberProfileSummaryTest, QualityProblemsNamePhotoThenPhone) {
    Member member;
    member.profileImage = "photos/a.jpg";
    member.phone = "0171";
    EXPECT_TRUE(memberProfileProblems(member).empty());
    member.phone.reset();
    member.dialingCode = "+880";  // a dialing code alone is no phone
    member.profileImage = "  ";
    EXPECT_EQ(memberProfileProblems(member),
              (std::vector<MemberProfileProblem>{MemberProfileProblem::MissingPhoto, MemberProfileProblem::MissingPhone}));
}

TEST(MemberProfileSummaryTest, ExtraDetailsSkipTheShownFieldsAndStopAtEight) {
    Member member;
    for (const char* key : {"profile_image", "full_name", "library_card_number", "email", "phone"}) {
        member.fieldValues.push_back(profileField(key, "x"));
    }
    EXPECT_TRUE(memberExtraDetails(member).empty());
    for (int i = 1; i <= 12; ++i) {
        member.fieldValues.push_back(profileField("custom_" + std::to_string(i), i == 2 ? "" : "v" + std::to_string(i),
                                                  i == 1 ? "" : "Label " + std::to_string(i)));
    }
    const auto details = memberExtraDetails(member);
    ASSERT_EQ(details.size(), 8u);
    EXPECT_EQ(details[0].label, "custom_1");  // no label: the field key
    EXPECT_EQ(details[0].value, "v1");
    EXPECT_EQ(details[1].value, "-");
    EXPECT_EQ(details[7].label, "Label 8");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
