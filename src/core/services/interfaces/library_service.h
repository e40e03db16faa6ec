#pragma once

namespace shelvora {

// The organization's settings, libraries and profile. Its operations are added with their implementations.
class LibraryService {
public:
    virtual ~LibraryService() = default;
};

}  // namespace shelvora
