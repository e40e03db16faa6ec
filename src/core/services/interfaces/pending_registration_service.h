#pragma once

namespace shelvora {

// Self-registrations waiting for approval. Its operations are added with their implementations.
class PendingRegistrationService {
public:
    virtual ~PendingRegistrationService() = default;
};

}  // namespace shelvora
