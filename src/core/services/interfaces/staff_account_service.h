#pragma once

namespace shelvora {

// Staff accounts and their library access. Its operations are added with their implementations.
class StaffAccountService {
public:
    virtual ~StaffAccountService() = default;
};

}  // namespace shelvora
