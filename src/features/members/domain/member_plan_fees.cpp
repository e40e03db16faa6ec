#include "features/members/domain/member_plan_fees.h"

#include <nlohmann/json.hpp>

#include "core/models/membership_plan.h"
#include "core/domain/circulation/circulation_amounts.h"

namespace shelvora {

MemberPlanFee memberPlanFee(const MembershipPlan* plan, std::string_view ruleKey) {
    MemberPlanFee fee;
    if (!plan) return fee;
    const auto value = plan->ruleValue(std::string(ruleKey));
    if (!value || value->is_null()) return fee;
    if (value->is_string() && value->get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos) return fee;
    const auto minor = circulation_amounts::minorUnitsOf(*value);
    if (!minor) {
        fee.state = MemberPlanFee::State::Unreadable;
        return fee;
    }
    fee.state = MemberPlanFee::State::Amount;
    fee.minor = *minor;
    return fee;
}

MemberInitialFees memberInitialFees(const MembershipPlan* plan) {
    const auto positive = [&](std::string_view key) {
        const MemberPlanFee fee = memberPlanFee(plan, key);
        return fee.collectible() ? fee.minor : 0LL;
    };
    return MemberInitialFees{positive("registration_fee"), positive("membership_fee")};
}

std::string memberFeeText(long long minor) { return circulation_amounts::formatMinorUnits(minor); }

}  // namespace shelvora
