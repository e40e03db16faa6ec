#include "features/members/domain/member_row_actions.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using RowJson = nlohmann::ordered_json;

std::string rowActionText(const RowJson& value) {
    return value.is_null() ? std::string() : trim(model_values::textOf(value));
}

}  // namespace

std::string deleteMemberLabel(const Member& member) {
    for (const auto& field : member.fieldValues) {
        if (field.fieldKey != "library_card_number") continue;
        std::string label = trim(field.displayValue.value_or(""));
        if (label.empty()) label = rowActionText(field.value);
        if (!label.empty()) return label;
    }
    if (!isBlank(member.fullName)) return trim(member.fullName);
    if (member.email && !isBlank(*member.email)) return trim(*member.email);
    return member.id;
}

std::string nextMemberStatus(const std::string& status) { return status == "active" ? "inactive" : "active"; }

std::string memberDisplayName(const Member& member) {
    if (!member.fullName.empty()) return member.fullName;
    return member.email.value_or("");
}

std::optional<std::string> memberPaymentDocumentNumber(const Member& member) {
    if (!member.accounts || !member.accounts->is_object()) return std::nullopt;
    const auto documents = member.accounts->find("documents");
    if (documents == member.accounts->end() || !documents->is_array()) return std::nullopt;
    for (const auto& document : *documents) {
        if (!document.is_object()) continue;
        if (rowActionText(document.value("document_type", RowJson())) != "payment_slip") continue;
        const std::string number = rowActionText(document.value("document_number", RowJson()));
        if (!number.empty()) return number;
    }
    return std::nullopt;
}

MemberRenewalOffer memberRenewalOffer(const Member& member, const std::vector<MembershipPlan>& activePlans,
                                      const std::vector<Library>& libraries,
                                      const std::optional<std::string>& activeLibraryId, bool mayRecordPayment) {
    MemberRenewalOffer offer;
    offer.memberName = memberDisplayName(member);
    offer.planName = member.membershipPlan && !member.membershipPlan->name.empty() ? member.membershipPlan->name : "-";
    const auto plan = std::find_if(activePlans.begin(), activePlans.end(),
                                   [&](const MembershipPlan& p) { return p.id == member.membershipPlanId; });
    offer.fee = memberPlanFee(plan == activePlans.end() ? nullptr : &*plan, "renewal_fee");
    const auto belongs = [&](const std::string& id) {
        return std::find(member.libraryIds.begin(), member.libraryIds.end(), id) != member.libraryIds.end();
    };
    for (const auto& library : libraries) {
        if (belongs(library.id)) offer.libraries.push_back(library);
    }
    if (activeLibraryId && belongs(*activeLibraryId)) {
        offer.defaultLibrary = activeLibraryId;
    } else if (!offer.libraries.empty()) {
        offer.defaultLibrary = offer.libraries.front().id;
    }
    offer.mayCollect = offer.fee.collectible() && mayRecordPayment;
    return offer;
}

MemberRenewalAnswer confirmMemberRenewal(const MemberRenewalChoice& choice, const std::string& today) {
    MemberRenewalAnswer answer;
    if (!choice.collectFee) return answer;
    if (!choice.libraryId || isBlank(*choice.libraryId)) {
        answer.kind = MemberRenewalAnswer::Kind::NeedsLibrary;
        return answer;
    }
    answer.kind = MemberRenewalAnswer::Kind::RenewWithFee;
    RowJson payment = RowJson::object();
    payment["library_id"] = *choice.libraryId;
    payment["payment_date"] = today;
    payment["method"] = choice.method.empty() ? std::string("cash") : choice.method;
    payment["reference"] = trim(choice.reference);
    answer.payment = std::move(payment);
    return answer;
}

std::string defaultMemberCardListName(int year, int month, int day) {
    return "Card List - " + std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year);
}

}  // namespace shelvora
