#pragma once

namespace shelvora {

// The dashboard's key figures and charts. Its operations are added with their implementations.
class DashboardService {
public:
    virtual ~DashboardService() = default;
};

}  // namespace shelvora
