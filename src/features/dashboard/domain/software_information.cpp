#include "features/dashboard/domain/software_information.h"

#include "core/utils/text.h"

namespace shelvora {

std::string publicAppVersion(std::string_view version) {
    return trim(version.substr(0, version.find('+')));
}

std::pair<std::string, std::string> softwareInformationTaglineParts(std::string_view text) {
    const auto separator = text.find(" - ");
    if (separator == std::string_view::npos) return {trim(text), {}};
    return {trim(text.substr(0, separator)), trim(text.substr(separator + 3))};
}

std::string softwareInformationCopyText(std::string_view version, const std::optional<std::string>& osText,
                                        AppMode mode, const std::optional<std::string>& tenantId) {
    std::string text = "Software Information\n";
    text += std::string(20, '-') + "\n";
    text += "Product: Brevant Shelvora\n";
    text += "Version: " + std::string(version) + "\n";
    text += std::string("Mode: ") + (mode == AppMode::Cloud ? "Cloud" : "Standalone") + "\n";
    text += "OS: " + (osText && !osText->empty() ? *osText : std::string("Unknown")) + "\n";
    if (mode == AppMode::Cloud) {
        text += "Last Login Tenant ID: " + (tenantId && !tenantId->empty() ? *tenantId : std::string("N/A")) + "\n";
    }
    return text;
}

}  // namespace shelvora
