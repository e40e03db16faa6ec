#include "core/services/environment_info_service.h"

namespace shelvora {
namespace {

// Packaged builds are compiled with their build number; developer builds report 0.
#ifdef SHELVORA_BUILD_NUMBER
constexpr const char* kBuildNumber = SHELVORA_BUILD_NUMBER;
#else
constexpr const char* kBuildNumber = "0";
#endif

}  // namespace

std::string EnvironmentInfoService::getSoftwareVersion() {
    return std::string(SHELVORA_VERSION) + "+" + kBuildNumber;
}

}  // namespace shelvora
