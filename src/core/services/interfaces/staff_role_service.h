#pragma once

namespace shelvora {

// Staff roles and their permissions. Its operations are added with their implementations.
class StaffRoleService {
public:
    virtual ~StaffRoleService() = default;
};

}  // namespace shelvora
