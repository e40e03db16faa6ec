#include "core/utils/log_redactor.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/utils/text.h"

namespace shelvora {
namespace {

constexpr std::string_view kRedacted = "[REDACTED]";
constexpr std::size_t kNoMatch = std::string_view::npos;
// Member and parameter names are short. Longer runs are never read as names, which keeps the
// scan linear however many quotes or letters a message holds.
constexpr std::size_t kMaxNameLength = 128;

using CharTest = bool (*)(char);

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAlnum(char c) { return isLetter(c) || (c >= '0' && c <= '9'); }
bool isBase64Char(char c) { return isAlnum(c) || c == '+' || c == '/' || c == '='; }
// Bearer tokens, API keys and signatures: the base64 and base64url alphabets, JWT dots and "~".
bool isTokenChar(char c) { return isBase64Char(c) || c == '.' || c == '_' || c == '-' || c == '~'; }
bool isHashChar(char c) { return isTokenChar(c) || c == ':' || c == '$'; }
// A JSON number or literal.
bool isScalarChar(char c) { return isAlnum(c) || c == '.' || c == '+' || c == '-'; }
bool isParameterNameChar(char c) { return isAlnum(c) || c == '_' || c == '.' || c == '-'; }
// A URL query or form value runs up to the next pair, white space, a quote or a fragment.
bool isParameterValueChar(char c) {
    return !isSpace(c) && c != '&' && c != '"' && c != '\'' && c != '#' && c != '<' && c != '>';
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// `word` (written in lower case) at `at`, in any letter case.
bool hasWordAt(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (lowerAscii(text[at + k]) != word[k]) return false;
    }
    return true;
}

std::size_t skipWhile(std::string_view text, std::size_t at, CharTest test) {
    while (at < text.size() && test(text[at])) ++at;
    return at;
}

// Past the closing quote of the string that opens at `at`; the end of the text when it never
// closes (a message cut short).
std::size_t stringEnd(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return text.size();
}

// Past the object or array that opens at `at`; the end of the text when it never closes.
std::size_t containerEnd(std::string_view text, std::size_t at) {
    std::size_t depth = 0;
    for (std::size_t i = at; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            i = stringEnd(text, i);
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

// A credential: its value, or a scheme word (Bearer, Basic...) and the value after it. A header
// always names its scheme, so any word counts there; elsewhere only the two common ones do.
std::size_t credentialEnd(std::string_view text, std::size_t at, CharTest isValueChar, bool anyScheme) {
    const std::size_t first = skipWhile(text, at, isValueChar);
    if (first == at) return kNoMatch;
    const bool scheme = anyScheme ? skipWhile(text, at, isLetter) == first
                                  : (first - at == 6 && hasWordAt(text, at, "bearer")) ||
                                        (first - at == 5 && hasWordAt(text, at, "basic"));
    const std::size_t gap = skipWhile(text, first, isSpace);
    if (scheme && gap > first) {
        const std::size_t second = skipWhile(text, gap, isValueChar);
        if (second > gap) return second;
    }
    return first;
}

std::size_t base64End(std::string_view text, std::size_t at) {
    constexpr std::string_view kPrefix = "base64:";
    if (!hasWordAt(text, at, kPrefix)) return kNoMatch;
    const std::size_t end = skipWhile(text, at + kPrefix.size(), isBase64Char);
    return end > at + kPrefix.size() ? end : kNoMatch;
}

std::size_t passwordHashEnd(std::string_view text, std::size_t at) {
    if (!isPasswordHashValue(text.substr(at))) return kNoMatch;
    return skipWhile(text, at + kPasswordHashPrefix.size(), isHashChar);
}

// "name": value, for a secret name and a value that is not empty or null.
std::size_t secretMemberEnd(std::string_view text, std::size_t at) {
    if (text[at] != '"') return kNoMatch;
    const std::size_t limit = std::min(text.size(), at + 1 + kMaxNameLength);
    std::size_t close = at + 1;
    while (close < limit && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
    if (close >= limit || !isSecretMemberName(text.substr(at + 1, close - at - 1))) return kNoMatch;
    std::size_t value = skipWhile(text, close + 1, isSpace);
    if (value >= text.size() || text[value] != ':') return kNoMatch;
    value = skipWhile(text, value + 1, isSpace);
    if (value >= text.size()) return kNoMatch;
    switch (text[value]) {
    case '"':
        if (value + 1 < text.size() && text[value + 1] == '"') return kNoMatch;
        return stringEnd(text, value);
    case '{':
    case '[':
        return containerEnd(text, value);
    default: {
        const std::size_t end = skipWhile(text, value, isScalarChar);
        if (end == value || text.substr(value, end - value) == "null") return kNoMatch;
        return end;
    }
    }
}

std::size_t secretHeaderEnd(std::string_view text, std::size_t at) {
    static constexpr std::array<std::string_view, 3> kHeaders = {"authorization", "x-api-key", "x-signature"};
    for (const std::string_view name : kHeaders) {
        if (!hasWordAt(text, at, name)) continue;
        std::size_t value = skipWhile(text, at + name.size(), isSpace);
        if (value >= text.size() || text[value] != ':') return kNoMatch;
        value = skipWhile(text, value + 1, isSpace);
        return credentialEnd(text, value, isTokenChar, true);
    }
    return kNoMatch;
}

std::size_t bearerEnd(std::string_view text, std::size_t at) {
    constexpr std::string_view kScheme = "bearer";
    if (!hasWordAt(text, at, kScheme)) return kNoMatch;
    const std::size_t token = skipWhile(text, at + kScheme.size(), isSpace);
    if (token == at + kScheme.size()) return kNoMatch;
    const std::size_t end = skipWhile(text, token, isTokenChar);
    return end > token ? end : kNoMatch;
}

// name=value in a URL query or a form body, for a secret name and a non-empty value.
std::size_t secretParameterEnd(std::string_view text, std::size_t at) {
    if (at > 0 && isParameterNameChar(text[at - 1])) return kNoMatch;
    const std::size_t limit = std::min(text.size(), at + kMaxNameLength);
    std::size_t equals = at;
    while (equals < limit && isParameterNameChar(text[equals])) ++equals;
    if (equals == at || equals >= text.size() || text[equals] != '=') return kNoMatch;
    if (!isSecretParameterName(text.substr(at, equals - at))) return kNoMatch;
    return credentialEnd(text, equals + 1, isParameterValueChar, false);
}

// Past the secret that starts at `at`, if one does.
std::size_t secretEnd(std::string_view text, std::size_t at) {
    static constexpr std::array<std::size_t (*)(std::string_view, std::size_t), 6> kRules = {
        base64End, passwordHashEnd, secretMemberEnd, secretHeaderEnd, bearerEnd, secretParameterEnd};
    for (const auto rule : kRules) {
        const std::size_t end = rule(text, at);
        if (end != kNoMatch) return end;
    }
    return kNoMatch;
}

}  // namespace

namespace {

constexpr std::array<std::string_view, 7> kSecretWords = {
    "password", "secret", "token", "apikey", "api_key", "otp", "authorization"};
// What else marks a parameter of an address as secret.
constexpr std::array<std::string_view, 2> kSecretParameterWords = {"pass", "key"};

bool holdsAny(const std::string& lower, std::span<const std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

}  // namespace

bool isSecretMemberName(std::string_view name) { return holdsAny(toLowerAscii(name), kSecretWords); }

bool isSecretParameterName(std::string_view name) {
    const std::string lower = toLowerAscii(name);
    return holdsAny(lower, kSecretWords) || holdsAny(lower, kSecretParameterWords);
}

bool mayHoldSecret(std::string_view text) {
    const std::string lower = toLowerAscii(text);
    if (holdsAny(lower, kSecretWords) || lower.find("\\u") != std::string::npos) return true;
    // Case-blind: a superset of the hash's own prefix.
    if (lower.find(toLowerAscii(kPasswordHashPrefix)) != std::string::npos) return true;
    // Parameters are read only in text holding '='.
    return lower.find('=') != std::string::npos && holdsAny(lower, kSecretParameterWords);
}

std::string redactSecretParameters(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = secretParameterEnd(text, at);
        if (end == kNoMatch) {
            ++at;
            continue;
        }
        const std::size_t equals = text.find('=', at);
        out.append(text.substr(copied, equals + 1 - copied));
        out += kRedacted;
        at = copied = end;
    }
    out.append(text.substr(copied));
    return out;
}

bool isPasswordHashValue(std::string_view value) { return value.starts_with(kPasswordHashPrefix); }

std::string redactLogMessage(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    std::size_t copied = 0;
    for (std::size_t at = 0; at < message.size();) {
        const std::size_t end = secretEnd(message, at);
        if (end == kNoMatch) {
            ++at;
            continue;
        }
        out.append(message.substr(copied, at - copied));
        out += kRedacted;
        at = copied = end;
    }
    out.append(message.substr(copied));
    return out;
}

}  // namespace shelvora
