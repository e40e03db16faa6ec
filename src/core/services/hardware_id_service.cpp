#include "core/services/hardware_id_service.h"

#include <fstream>
#include <map>
#include <optional>

#include "core/utils/text.h"

namespace shelvora {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kOsName = "Linux";
constexpr std::string_view kUnknownOs = "Unknown OS";

// One os-release value: the file uses shell quoting ("...", '...' or bare, with backslash
// escapes outside single quotes).
std::string unquote(std::string_view raw) {
    const std::string text = trim(raw);
    std::string out;
    char quote = '\0';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == '\'') {
            if (c == '\'') quote = '\0';
            else out.push_back(c);
        } else if (c == '\\' && i + 1 < text.size()) {
            out.push_back(text[++i]);
        } else if (c == '"' || (c == '\'' && quote == '\0')) {
            quote = (quote == c) ? '\0' : c;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::optional<std::map<std::string, std::string>> readOsRelease(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        const auto equals = trimmed.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        values.emplace(trim(std::string_view(trimmed).substr(0, equals)),
                       unquote(std::string_view(trimmed).substr(equals + 1)));
    }
    if (in.bad()) return std::nullopt;
    return values;
}

std::string describe(const std::map<std::string, std::string>& values) {
    const auto value = [&values](const char* key) {
        const auto found = values.find(key);
        return found == values.end() ? std::string() : trim(found->second);
    };
    std::string version = value("PRETTY_NAME");
    if (version.empty()) {
        // PRETTY_NAME is optional; NAME and VERSION say the same in two parts.
        version = value("NAME");
        const std::string number = value("VERSION");
        if (!number.empty()) version = version.empty() ? number : version + " " + number;
    }
    return HardwareIdService::formatOsDisplayName(kOsName, version);
}

}  // namespace

std::string HardwareIdService::getOsInfo() {
    for (const char* file : {kOsReleaseFile, kFallbackOsReleaseFile}) {
        if (const auto values = readOsRelease(file)) return describe(*values);
    }
    return std::string(kUnknownOs);
}

std::string HardwareIdService::getOsInfo(const fs::path& osReleaseFile) {
    if (const auto values = readOsRelease(osReleaseFile)) return describe(*values);
    return std::string(kUnknownOs);
}

std::string HardwareIdService::formatOsDisplayName(std::string_view name, std::string_view version) {
    const std::string trimmedName = trim(name);
    const std::string trimmedVersion = trim(version);
    if (trimmedVersion.empty()) return trimmedName;
    if (trimmedName.empty()) return trimmedVersion;

    const std::string lowerName = toLowerAscii(trimmedName);
    const std::string lowerVersion = toLowerAscii(trimmedVersion);
    if (lowerVersion == lowerName) return trimmedVersion;
    if (lowerVersion.size() > lowerName.size() && startsWith(lowerVersion, lowerName)) {
        const char next = lowerVersion[lowerName.size()];
        if (next == ' ' || next == '-' || next == '(') return trimmedVersion;
    }
    return trimmedName + " " + trimmedVersion;
}

}  // namespace shelvora
