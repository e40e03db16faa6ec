#pragma once

namespace shelvora {

// Invoices, payments, donations and expenses. Its operations are added with their implementations.
class AccountsService {
public:
    virtual ~AccountsService() = default;
};

}  // namespace shelvora
