#pragma once

namespace shelvora {

// The public page and OPAC settings. Its operations are added with their implementations.
class PublicPageService {
public:
    virtual ~PublicPageService() = default;
};

}  // namespace shelvora
