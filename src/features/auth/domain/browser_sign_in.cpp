#include "features/auth/domain/browser_sign_in.h"

#include "core/api/http_client.h"
#include "core/config/env.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

struct SignInWebOrigin {
    std::string scheme;
    std::string host;
    std::string port;  // "" for the scheme's default
};

std::optional<SignInWebOrigin> parseSignInWebOrigin(std::string_view url) {
    const std::string text = trim(url);
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return std::nullopt;
    SignInWebOrigin origin{toLowerAscii(text.substr(0, schemeEnd)), {}, {}};
    if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
    std::string authority = text.substr(schemeEnd + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::nullopt;
            port = authority.substr(close + 2);
        }
    } else if (const auto colon = authority.find(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    for (const char c : port) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    origin.host = toLowerAscii(host);
    if ((origin.scheme == "http" && port == "80") || (origin.scheme == "https" && port == "443")) port.clear();
    origin.port = port;
    return origin;
}

}  // namespace

std::string backendWebUrl(std::string_view apiEndpoint, std::string_view publicWebUrl) {
    auto origin = parseSignInWebOrigin(apiEndpoint);
    if (!origin) return std::string(publicWebUrl);
    if (startsWith(origin->host, "api.") && origin->host.size() > 4) origin->host = origin->host.substr(4);
    std::string web = origin->scheme + "://" + origin->host;
    if (!origin->port.empty()) web += ":" + origin->port;
    return web;
}

std::string publicCloudWebUrl() {
    std::string url = env::setting(env::kCloudWebUrl).value_or(env::kDefaultCloudWebUrl);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::string socialSignInAddress(std::string_view webBase, std::string_view provider, int port) {
    const std::string returnUrl = "http://127.0.0.1:" + std::to_string(port) + std::string(kSocialCallbackPath);
    return std::string(webBase) + "/auth/" + HttpClient::encodePathSegment(provider) +
           "?context=client&return_url=" + HttpClient::encodeQueryValue(returnUrl);
}

bool isSocialCallbackRequest(std::string_view method, std::string_view path) {
    return method == "GET" && path == kSocialCallbackPath;
}

SocialCallbackVerdict evaluateSocialCallback(const std::map<std::string, std::string>& parameters,
                                             std::string_view provider) {
    const auto value = [&parameters](const char* name) -> std::optional<std::string> {
        const auto found = parameters.find(name);
        if (found == parameters.end()) return std::nullopt;
        return found->second;
    };
    const auto error = value("social_error");
    const auto code = value("social_code");
    if (error || !code || code->empty() || value("provider") != std::string(provider)) {
        return {error == "not_found" ? SocialCallbackVerdict::Outcome::AccountNotFound
                                     : SocialCallbackVerdict::Outcome::VerificationFailed,
                {}};
    }
    return {SocialCallbackVerdict::Outcome::Success, *code};
}

std::string escapeHtmlText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string socialCallbackHtml(bool success, const SocialCallbackPageTexts& texts) {
    const std::string heading = escapeHtmlText(texts.heading);
    const std::string message = escapeHtmlText(texts.message);
    const char* labelColour = success ? "#14b8a6" : "#ef4444";
    // A diamond for success, an exclamation mark in a circle for failure.
    const char* figure = success
        ? "<path d=\"M32 12 L52 32 L32 52 L12 32 Z\" fill=\"#ef4444\"/>"
        : "<circle cx=\"32\" cy=\"32\" r=\"18\" fill=\"none\" stroke=\"#ef4444\" stroke-width=\"4\"/>"
          "<rect x=\"30\" y=\"21\" width=\"4\" height=\"14\" rx=\"2\" fill=\"#ef4444\"/>"
          "<circle cx=\"32\" cy=\"41\" r=\"2.5\" fill=\"#ef4444\"/>";
    std::string page;
    page += "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
            "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">";
    page += "<title>" + heading + " - Brevant Shelvora</title></head>";
    page += "<body style=\"margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
            "background:#f1f5f9;font-family:Segoe UI,Arial,sans-serif;color:#0f172a\">";
    page += "<div style=\"width:92%;max-width:460px;background:#ffffff;border-radius:20px;padding:36px 28px;"
            "box-shadow:0 12px 40px rgba(15,23,42,0.12);text-align:center\">";
    page += "<svg width=\"64\" height=\"64\" viewBox=\"0 0 64 64\" xmlns=\"http://www.w3.org/2000/svg\">"
            "<rect width=\"64\" height=\"64\" rx=\"16\" fill=\"#ffe4e6\"/>";
    page += figure;
    page += "</svg>";
    page += std::string("<div style=\"margin-top:18px;font-size:12px;letter-spacing:3px;font-weight:700;"
                        "text-transform:uppercase;color:") + labelColour + "\">Brevant Shelvora</div>";
    page += "<h1 style=\"margin:12px 0 8px;font-size:24px\">" + heading + "</h1>";
    page += "<p style=\"margin:0;font-size:15px;color:#475569\">" + message + "</p>";
    page += "</div></body></html>";
    return page;
}

}  // namespace shelvora
