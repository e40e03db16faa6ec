#pragma once

#include <string>
#include <string_view>

namespace shelvora {

struct MembershipPlan;

// A fee rule of a membership plan in integer minor units (150.5 gives 15050); money never passes
// through floating point.
struct MemberPlanFee {
    enum class State {
        None,        // no plan, or no such rule, or the rule has no value
        Amount,      // minor holds the amount (may be 0 or negative)
        Unreadable,  // the rule holds something that is not a number
    };
    State state = State::None;
    long long minor = 0;

    bool collectible() const { return state == State::Amount && minor > 0; }
};

MemberPlanFee memberPlanFee(const MembershipPlan* plan, std::string_view ruleKey);

// The first payment of a new member: the registration fee and the membership fee where each is
// above 0; unreadable or missing rules count 0.
struct MemberInitialFees {
    long long registrationMinor = 0;
    long long membershipMinor = 0;
    long long totalMinor() const { return registrationMinor + membershipMinor; }
};
MemberInitialFees memberInitialFees(const MembershipPlan* plan);

// "250.00".
std::string memberFeeText(long long minor);

}  // namespace shelvora
