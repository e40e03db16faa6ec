#pragma once

#include <stdexcept>
#include <string>

namespace shelvora {

// How far a refused or broken mail dialogue got, for callers that must never send twice.
enum class MailSendStage {
    // Nothing was accepted: the connection, TLS, login, sender or a final reply refused it.
    NotSent,
    // The server refused the recipient's address.
    RecipientRefused,
    // The whole message went out and no final reply came (a lost connection or a time-out): the
    // server may have taken it.
    AwaitingFinalReply,
};

// A provider or mail server that did not take a message. `transient` tells whether trying again
// later may succeed (a dropped connection, a time-out, a busy server) or not (a refused login).
// The message is for the support log only; screens never show it.
class NotificationSendError : public std::runtime_error {
public:
    NotificationSendError(const std::string& message, bool transient, MailSendStage stage = MailSendStage::NotSent)
        : std::runtime_error(message), _transient(transient), _stage(stage) {}
    bool transient() const { return _transient; }
    MailSendStage stage() const { return _stage; }

private:
    bool _transient;
    MailSendStage _stage;
};

}  // namespace shelvora
