#pragma once

namespace shelvora {

// Requests that members send from the public catalogue (cloud only). Its operations are added with their implementations.
class MemberServiceRequestService {
public:
    virtual ~MemberServiceRequestService() = default;
};

}  // namespace shelvora
