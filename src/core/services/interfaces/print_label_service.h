#pragma once

namespace shelvora {

// Label lists, templates and printer calibration. Its operations are added with their implementations.
class PrintLabelService {
public:
    virtual ~PrintLabelService() = default;
};

}  // namespace shelvora
