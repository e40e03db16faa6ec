#pragma once

namespace shelvora {

// The visitor register. Its operations are added with their implementations.
class VisitorService {
public:
    virtual ~VisitorService() = default;
};

}  // namespace shelvora
