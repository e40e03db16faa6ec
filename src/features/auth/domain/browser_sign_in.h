#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shelvora {

// The path the browser comes back to on the loopback listener.
inline constexpr std::string_view kSocialCallbackPath = "/auth/social-complete";
// How long a browser sign-in waits for the browser to come back.
inline constexpr int kSocialSignInTimeoutSeconds = 180;

// The cloud web site for an API endpoint: the endpoint's origin (scheme, host, port other than
// the scheme's default) with a leading "api." taken off the host; `publicWebUrl` when the
// endpoint is not an http or https address with a host.
std::string backendWebUrl(std::string_view apiEndpoint, std::string_view publicWebUrl);

// The product's public web address (a deployment setting).
std::string publicCloudWebUrl();

// "<web base>/auth/<provider>?context=client&return_url=http://127.0.0.1:<port>/auth/social-complete".
std::string socialSignInAddress(std::string_view webBase, std::string_view provider, int port);

// Only a GET of the callback path counts as the browser's return; anything else is answered 404
// and the wait goes on.
bool isSocialCallbackRequest(std::string_view method, std::string_view path);

// What the browser brought back.
struct SocialCallbackVerdict {
    enum class Outcome { Success, AccountNotFound, VerificationFailed };
    Outcome outcome = Outcome::VerificationFailed;
    std::string code;  // the one-time sign-in code on success

    bool succeeded() const { return outcome == Outcome::Success; }
};

// Success only with a code, no error and the provider asked for; an error "not_found" means the
// account does not exist.
SocialCallbackVerdict evaluateSocialCallback(const std::map<std::string, std::string>& parameters,
                                             std::string_view provider);

// The texts of the page the browser shows after the callback, in the interface language.
struct SocialCallbackPageTexts {
    std::string_view heading;
    std::string_view message;
};

// A complete HTML5 page with inline styles and no script; every text is escaped.
std::string socialCallbackHtml(bool success, const SocialCallbackPageTexts& texts);

// Escapes &, <, >, " and ' for HTML text and attribute values.
std::string escapeHtmlText(std::string_view text);

}  // namespace shelvora
