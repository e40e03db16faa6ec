#pragma once

namespace shelvora {

// Member types and their templates. Its operations are added with their implementations.
class MemberTypeService {
public:
    virtual ~MemberTypeService() = default;
};

}  // namespace shelvora
