#pragma once

namespace shelvora {

// Issue, renew, return and reserve. Its operations are added with their implementations.
class CirculationService {
public:
    virtual ~CirculationService() = default;
};

}  // namespace shelvora
