#pragma once

namespace shelvora {

// Membership plans. Its operations are added with their implementations.
class MembershipPlanService {
public:
    virtual ~MembershipPlanService() = default;
};

}  // namespace shelvora
