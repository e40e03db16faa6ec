#pragma once

namespace shelvora {

// Members, their batches and imports. Its operations are added with their implementations.
class MemberService {
public:
    virtual ~MemberService() = default;
};

}  // namespace shelvora
