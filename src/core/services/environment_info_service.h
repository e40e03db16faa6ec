#pragma once

#include <string>

namespace shelvora {

class EnvironmentInfoService {
public:
    // This build's version and build number joined by "+", e.g. "3.2.0+41". The REST client
    // sends it with every request.
    static std::string getSoftwareVersion();
};

}  // namespace shelvora
