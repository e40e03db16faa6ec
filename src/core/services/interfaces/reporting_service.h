#pragma once

namespace shelvora {

// Reports and their exports. Its operations are added with their implementations.
class ReportingService {
public:
    virtual ~ReportingService() = default;
};

}  // namespace shelvora
