#include "core/utils/log_redactor.h"

#include <array>
#include <regex>

#include "core/utils/text.h"

namespace shelvora {
namespace {

constexpr std::string_view kRedacted = "[REDACTED]";

std::string replaceAll(const std::string& text, const std::regex& pattern) {
    return std::regex_replace(text, pattern, std::string(kRedacted));
}

// A JSON member "name": value, where value is a non-empty string (escapes allowed) or a bare
// number or literal. Objects and arrays are left alone; their own members are matched instead.
const std::regex& jsonMemberPattern() {
    static const std::regex pattern(
        R"re("((?:[^"\\]|\\.)*)"\s*:\s*("(?:[^"\\]|\\.)+"|-?[0-9][0-9.eE+\-]*|true|false))re");
    return pattern;
}

std::string redactSecretMembers(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), jsonMemberPattern()), end; it != end; ++it) {
        const std::smatch& match = *it;
        out.append(last, match[0].first);
        out.append(isSecretMemberName(match[1].str()) ? std::string(kRedacted) : match[0].str());
        last = match[0].second;
    }
    out.append(last, text.cend());
    return out;
}

}  // namespace

bool isSecretMemberName(std::string_view name) {
    static constexpr std::array<std::string_view, 7> kWords = {
        "password", "secret", "token", "apikey", "api_key", "otp", "authorization"};
    const std::string lower = toLowerAscii(name);
    for (auto word : kWords) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string redactLogMessage(std::string_view message) {
    static const std::regex base64Value(R"(base64:[A-Za-z0-9+/=]+)");
    static const std::regex authorizationHeader(R"(Authorization:\s*Bearer\s+[A-Za-z0-9._\-]+)");
    static const std::regex bearerToken(R"(Bearer\s+[A-Za-z0-9._\-]+)");
    static const std::regex signatureHeader(R"(X-Signature:\s*[A-Za-z0-9]+)");

    std::string text(message);
    text = replaceAll(text, base64Value);
    text = redactSecretMembers(text);
    text = replaceAll(text, authorizationHeader);
    text = replaceAll(text, bearerToken);
    text = replaceAll(text, signatureHeader);
    return text;
}

}  // namespace shelvora
