#pragma once

namespace shelvora {

// Library card lists, templates and printer calibration. Its operations are added with their implementations.
class LibraryCardService {
public:
    virtual ~LibraryCardService() = default;
};

}  // namespace shelvora
