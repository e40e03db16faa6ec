#include "core/services/implementations/sqlite/notifications/smtp_notification_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/api/http_client.h"
#include "core/utils/atomic_file.h"
#include "core/errors/errors.h"
#include "core/services/implementations/sqlite/notifications/gateway_settings.h"
#include "core/services/implementations/sqlite/notifications/notification_send_error.h"
#include "core/services/security_service.h"
#include "core/utils/base64.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using gateway_settings::text;

// A host name (letters, digits, dots, dashes) or an address, perhaps in brackets.
bool isSmtpHostText(std::string_view host) {
    if (host.empty() || host.size() > text_shape::kMaxNameLength) return false;
    const auto all = [](std::string_view part, auto test) {
        return !part.empty() && std::all_of(part.begin(), part.end(), test);
    };
    if (all(host, [](char c) { return text_shape::isAsciiAlnum(c) || c == '.' || c == '-'; })) return true;
    if (host.front() == '[') host.remove_prefix(1);
    if (!host.empty() && host.back() == ']') host.remove_suffix(1);
    return all(host, [](char c) {
        return text_shape::isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
    });
}

enum class SmtpSecurity { Ssl, StartTls, None };

struct SmtpServer {
    std::string url;
    SmtpSecurity security = SmtpSecurity::StartTls;
    bool loopback = false;
    std::optional<std::string> username;
    std::optional<std::string> password;
    std::string fromEmail;
    std::string fromName;
};

void initSmtpCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("The mail library could not be initialised.");
        }
    });
}

bool smtpHasLineBreak(std::string_view value) { return value.find_first_of("\r\n") != std::string_view::npos; }

// Header values reach the message as they are; a line break there would start a header of its own.
void refuseSmtpLineBreaks(std::string_view value, const char* sentence) {
    if (smtpHasLineBreak(value)) throw StateError(sentence);
}

SmtpServer readSmtpServer(const Json& gateway) {
    const Json config = gateway_settings::checkedConfig(gateway);
    SmtpServer server;
    const std::string host = trim(text(config, "host"));
    const std::string portText = trim(text(config, "port"));
    int port = 0;
    const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (host.empty() || error != std::errc() || end != portText.data() + portText.size() || port < 1 ||
        port > 65535) {
        throw StateError("Enter a valid SMTP port.");
    }
    // Only a host name or address: anything that could change the address libcurl reads is refused.
    if (!isSmtpHostText(host)) throw StateError("Enter a valid SMTP host.");
    const std::string encryption = toLowerAscii(trim(text(config, "encryption")));
    server.security = encryption == "ssl"    ? SmtpSecurity::Ssl
                      : encryption == "none" ? SmtpSecurity::None
                                             : SmtpSecurity::StartTls;
    std::string bareHost = host;
    if (bareHost.size() > 1 && bareHost.front() == '[' && bareHost.back() == ']') {
        bareHost = bareHost.substr(1, bareHost.size() - 2);
    }
    server.loopback = HttpClient::isLoopbackHost(bareHost);
    const bool ipv6 = bareHost.find(':') != std::string::npos;
    server.url = std::string(server.security == SmtpSecurity::Ssl ? "smtps://" : "smtp://") +
                 (ipv6 ? "[" + bareHost + "]" : bareHost) + ":" + std::to_string(port);
    server.username = gateway_settings::secret(gateway, "username");
    server.password = gateway_settings::secret(gateway, "password");
    // Rows saved before this rule existed are checked here too: a login never crosses the
    // network in the clear.
    if (server.security == SmtpSecurity::None && (server.username || server.password) && !server.loopback) {
        throw StateError("SMTP sign-in needs TLS or SSL encryption unless the server runs on this computer.");
    }
    server.fromEmail = trim(text(config, "fromEmail"));
    server.fromName = trim(text(config, "fromName"));
    if (server.fromName.empty()) server.fromName = "Shelvora";
    refuseSmtpLineBreaks(server.fromName, "The sender name cannot contain line breaks.");
    return server;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

CurlHandle openSmtpHandle(const SmtpServer& server, const NotificationSenderSettings& settings,
                          std::chrono::milliseconds timeout, char* errorBuffer) {
    initSmtpCurlOnce();
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw NotificationSendError("The mail library could not start a session.", true);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(handle, CURLOPT_URL, server.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_USE_SSL,
                     server.security == SmtpSecurity::None ? static_cast<long>(CURLUSESSL_NONE)
                                                           : static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.smtpConnectTimeout.count()));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    if (server.loopback) curl_easy_setopt(handle, CURLOPT_PROXY, "");
    if (server.username) curl_easy_setopt(handle, CURLOPT_USERNAME, server.username->c_str());
    if (server.password) curl_easy_setopt(handle, CURLOPT_PASSWORD, server.password->c_str());
    return curl;
}

bool isTransientSmtpCode(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        return true;
    default:
        return false;
    }
}

// What a dialogue got to, from the upload callback and the commands and replies libcurl reports.
struct SmtpDialogue {
    const std::string* data = nullptr;
    std::size_t offset = 0;
    // The upload callback handed over the message's last byte.
    bool lastByteSent = false;
    // A reply came after that (the server's final word on the message).
    bool finalReply = false;
    // The verb of the last command sent ("MAIL", "RCPT", "DATA").
    std::string lastCommand;
    // The command the first refusal (a 4xx or 5xx reply) answered.
    std::string refusedCommand;
};

std::size_t readSmtpUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* dialogue = static_cast<SmtpDialogue*>(user);
    const std::size_t room = size * count;
    const std::size_t left = dialogue->data->size() - dialogue->offset;
    const std::size_t take = std::min(room, left);
    std::memcpy(buffer, dialogue->data->data() + dialogue->offset, take);
    dialogue->offset += take;
    if (dialogue->offset == dialogue->data->size()) dialogue->lastByteSent = true;
    return take;
}

// Watches the dialogue; the lines themselves (a login among them) are never kept.
int watchSmtpDialogue(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    auto* dialogue = static_cast<SmtpDialogue*>(user);
    if (type == CURLINFO_HEADER_OUT && size >= 4) {
        std::string verb(data, 4);
        for (char& c : verb) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        dialogue->lastCommand = verb;
    } else if (type == CURLINFO_HEADER_IN) {
        if (dialogue->lastByteSent) dialogue->finalReply = true;
        const bool refusal = size >= 3 && (data[0] == '4' || data[0] == '5');
        if (refusal && dialogue->refusedCommand.empty()) dialogue->refusedCommand = dialogue->lastCommand;
    }
    return 0;
}

void performSmtp(CURL* handle, const char* errorBuffer, const SmtpDialogue* dialogue = nullptr) {
    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) return;
    long reply = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply);
    std::string message = std::string("SMTP ") + curl_easy_strerror(code);
    if (errorBuffer[0] != '\0') message += ": " + std::string(errorBuffer);
    if (reply > 0) message += " (server reply " + std::to_string(reply) + ")";
    // A 4xx reply is the server's "try again later", a 5xx reply its final no (a refused login).
    const bool transient = reply >= 500 ? false : isTransientSmtpCode(code) || reply >= 400;
    MailSendStage stage = MailSendStage::NotSent;
    if (dialogue && dialogue->refusedCommand == "RCPT" && !dialogue->lastByteSent) {
        stage = MailSendStage::RecipientRefused;
    } else if (dialogue && dialogue->lastByteSent && !dialogue->finalReply) {
        stage = MailSendStage::AwaitingFinalReply;
    }
    throw NotificationSendError(message, transient, stage);
}

// RFC 2047 encoded words of at most 45 bytes of UTF-8 each (never splitting a character), or
// the text itself when it is short printable ASCII.
std::string smtpHeaderText(std::string_view value) {
    const bool plain = value.size() <= 900 && std::all_of(value.begin(), value.end(), [](char c) {
                           return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
                       });
    if (plain) return std::string(value);
    std::string out;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = std::min(value.size(), start + 45);
        while (end < value.size() && end > start + 1 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) {
            --end;
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64Encode(value.substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

std::string smtpDateHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return buffer;
}

std::string smtpHeaders(const SmtpServer& server, const std::string& recipient, const std::string& subject) {
    const auto at = server.fromEmail.rfind('@');
    const std::string domain = at == std::string::npos ? "localhost" : server.fromEmail.substr(at + 1);
    std::string message;
    message += "Date: " + smtpDateHeader() + "\r\n";
    message += "From: " + smtpHeaderText(server.fromName) + " <" + server.fromEmail + ">\r\n";
    message += "To: <" + recipient + ">\r\n";
    message += "Subject: " + smtpHeaderText(subject) + "\r\n";
    message += "Message-ID: <" + SecurityService::generateUuidV7() + "@" + domain + ">\r\n";
    message += "MIME-Version: 1.0\r\n";
    return message;
}

// Base64 in lines of 76 characters, each ended by CRLF.
void appendBase64Lines(std::string& out, std::string_view bytes) {
    const std::string encoded = base64Encode(bytes);
    out.reserve(out.size() + encoded.size() + encoded.size() / 38 + 2);
    for (std::size_t i = 0; i < encoded.size(); i += 76) {
        out.append(encoded, i, 76);
        out += "\r\n";
    }
}

std::string smtpMessage(const SmtpServer& server, const std::string& recipient, const std::string& subject,
                        const std::string& body) {
    std::string message = smtpHeaders(server, recipient, subject);
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    appendBase64Lines(message, body);
    return message;
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return text_shape::isAsciiAlnum(c) || c == '.' || c == '-' || c == '_';
    });
}

// RFC 2231: UTF-8, percent-encoded outside the unreserved characters (all of which are
// attribute characters).
std::string rfc2231Value(std::string_view name) { return "UTF-8''" + HttpClient::encodeQueryValue(name); }

// The attachment's name parameter: quoted when it is plain ASCII, else in the RFC 2231 form.
std::string fileNameParameter(std::string_view attribute, std::string_view name) {
    if (isPlainFileName(name)) return std::string(attribute) + "=\"" + std::string(name) + "\"";
    return std::string(attribute) + "*=" + rfc2231Value(name);
}

std::string smtpMessageWithAttachment(const SmtpServer& server, const std::string& recipient,
                                      const std::string& subject, const std::string& body,
                                      const SmtpNotificationSender::Attachment& attachment, std::string_view bytes) {
    // The boundary cannot occur in base64 text ("=" starts it, and base64 has none inside lines).
    const std::string boundary = "=_shelvora_" + SecurityService::generateUuidV7();
    std::string message = smtpHeaders(server, recipient, subject);
    message += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    message += "--" + boundary + "\r\n";
    message += "Content-Type: text/plain; charset=UTF-8\r\n";
    message += "Content-Transfer-Encoding: base64\r\n\r\n";
    appendBase64Lines(message, body);
    message += "--" + boundary + "\r\n";
    message += "Content-Type: " + attachment.mime + "; " + fileNameParameter("name", attachment.fileName) + "\r\n";
    message += "Content-Transfer-Encoding: base64\r\n";
    message += "Content-Disposition: attachment; " + fileNameParameter("filename", attachment.fileName) + "\r\n\r\n";
    appendBase64Lines(message, bytes);
    message += "--" + boundary + "--\r\n";
    return message;
}

void checkRecipientAndSubject(const std::string& recipient, const std::string& subject) {
    refuseSmtpLineBreaks(subject, "The notification subject cannot contain line breaks.");
    if (text_shape::longerThan(recipient, text_shape::kMaxEmailLength) ||
        !text_shape::isEmailShape(recipient, "<>,;\"")) {
        throw StateError("The recipient email address is not valid.");
    }
}

void deliverSmtp(const SmtpServer& server, const NotificationSenderSettings& settings, const std::string& recipient,
                 const std::string& message, std::chrono::milliseconds timeout) {
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlHandle curl = openSmtpHandle(server, settings, timeout, errorBuffer);
    const std::string from = "<" + server.fromEmail + ">";
    CurlList recipients(curl_slist_append(nullptr, ("<" + recipient + ">").c_str()), &curl_slist_free_all);
    SmtpDialogue dialogue{&message};
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, readSmtpUpload);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &dialogue);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // The debug callback only sees the dialogue when verbose is on; it writes nothing anywhere.
    curl_easy_setopt(curl.get(), CURLOPT_DEBUGFUNCTION, watchSmtpDialogue);
    curl_easy_setopt(curl.get(), CURLOPT_DEBUGDATA, &dialogue);
    curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 1L);
    performSmtp(curl.get(), errorBuffer, &dialogue);
}

}  // namespace

SmtpNotificationSender::SmtpNotificationSender(NotificationSenderSettings settings) : _settings(std::move(settings)) {}

void SmtpNotificationSender::send(const Json& gateway, const std::string& recipient, const std::string& body,
                                  const std::string& subject) const {
    const SmtpServer server = readSmtpServer(gateway);
    checkRecipientAndSubject(recipient, subject);
    deliverSmtp(server, _settings, recipient, smtpMessage(server, recipient, subject, body), _settings.smtpTimeout);
}

void SmtpNotificationSender::sendWithAttachment(const Json& gateway, const std::string& recipient,
                                                const std::string& body, const std::string& subject,
                                                const Attachment& attachment, std::chrono::milliseconds timeout) const {
    const SmtpServer server = readSmtpServer(gateway);
    checkRecipientAndSubject(recipient, subject);
    refuseSmtpLineBreaks(attachment.fileName, "The attachment name cannot contain line breaks.");
    if (smtpHasLineBreak(attachment.mime) || attachment.mime.find_first_of("\";") != std::string::npos) {
        throw refusalError(RefusalCode::notification_attachment_type_invalid);
    }
    const auto bytes = readWholeFile(attachment.path);
    if (!bytes) throw NotificationSendError("The attachment could not be read.", false);
    deliverSmtp(server, _settings, recipient,
                smtpMessageWithAttachment(server, recipient, subject, body, attachment, *bytes), timeout);
}

void SmtpNotificationSender::probe(const Json& gateway) const {
    const SmtpServer server = readSmtpServer(gateway);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CurlHandle curl = openSmtpHandle(server, _settings, _settings.probeTimeout, errorBuffer);
    // The connect phase of SMTP is the greeting, EHLO, STARTTLS and AUTH; nothing is sent after it.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
    performSmtp(curl.get(), errorBuffer);
}

}  // namespace shelvora
