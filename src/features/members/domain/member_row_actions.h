#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/models/member.h"
#include "features/members/domain/member_plan_fees.h"

// The rules of the actions on one member row: the label a delete is confirmed with, the status
// switch, the payment document a save or renewal produced, and the renewal dialog's start and
// confirmation, and the name a card list of the selection starts with.
namespace shelvora {

// The stored member id (display value, else stored value, of the first non-empty
// "library_card_number"), else the full name, else the e-mail, else the record id.
std::string deleteMemberLabel(const Member& member);

// "inactive" for an "active" member, "active" for every other status.
std::string nextMemberStatus(const std::string& status);

// The full name, else the e-mail, else "".
std::string memberDisplayName(const Member& member);

// The trimmed number of the first "payment_slip" document with a number in the member's
// "accounts" outcome; nothing without one.
std::optional<std::string> memberPaymentDocumentNumber(const Member& member);

// What the renewal dialog opens with.
struct MemberRenewalOffer {
    std::string memberName;
    std::string planName;  // the plan the member record carries, "-" without one
    MemberPlanFee fee;     // the active plan's "renewal_fee"
    std::vector<Library> libraries;             // the member's, in the page's order
    std::optional<std::string> defaultLibrary;  // the active library when the member's, else the first
    bool mayCollect = false;                    // a fee above 0 and "accounts.payment.record"
};

MemberRenewalOffer memberRenewalOffer(const Member& member, const std::vector<MembershipPlan>& activePlans,
                                      const std::vector<Library>& libraries,
                                      const std::optional<std::string>& activeLibraryId, bool mayRecordPayment);

// The renewal dialog's choices.
struct MemberRenewalChoice {
    bool collectFee = false;
    std::optional<std::string> libraryId;
    std::string method = "cash";
    std::string reference;
};

// What confirming the renewal dialog answers.
struct MemberRenewalAnswer {
    enum class Kind {
        RenewWithoutFee,
        RenewWithFee,   // payment holds library_id, payment_date, method and reference
        NeedsLibrary,   // fee collection is on but no collecting library is chosen: say why
    };
    Kind kind = Kind::RenewWithoutFee;
    std::optional<nlohmann::ordered_json> payment;
};

MemberRenewalAnswer confirmMemberRenewal(const MemberRenewalChoice& choice, const std::string& today);

// The name a card list of the selected members starts with: "Card List - 5/3/2026".
std::string defaultMemberCardListName(int year, int month, int day);

}  // namespace shelvora
