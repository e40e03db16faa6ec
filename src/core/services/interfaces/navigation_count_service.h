#pragma once

namespace shelvora {

// The counts beside the sidebar's entries. Its operations are added with their implementations.
class NavigationCountService {
public:
    virtual ~NavigationCountService() = default;
};

}  // namespace shelvora
