#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace shelvora {

// The operating-system text of the About screen.
class HardwareIdService {
public:
    static constexpr const char* kOsReleaseFile = "/etc/os-release";
    // Where distributions without /etc/os-release keep the same file.
    static constexpr const char* kFallbackOsReleaseFile = "/usr/lib/os-release";

    // "Linux" and the distribution's PRETTY_NAME, e.g. "Linux Ubuntu 24.04 LTS"; "Unknown OS"
    // when no os-release file can be read.
    static std::string getOsInfo();
    // The same from one os-release file.
    static std::string getOsInfo(const std::filesystem::path& osReleaseFile);

    // Joins an OS name and version for display without repeating the name: an empty part
    // yields the other one, and a version that already begins with the name stands alone.
    static std::string formatOsDisplayName(std::string_view name, std::string_view version);
};

}  // namespace shelvora
