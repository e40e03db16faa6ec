#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace shelvora {

// The one-shot HTTP listener of a browser sign-in on 127.0.0.1 with a port the system chooses.
// Only a GET of the callback path counts: it is answered with the page `pageFor` builds for its
// query parameters, the listener closes, and `onCallback` gets the parameters once. Any other
// request is answered 404 and the listener keeps waiting. Requests are read up to a small cap.
// Runs on the thread that created it, through its event loop.
class SignInCallbackListener : public QObject {
    Q_OBJECT
public:
    using Parameters = std::map<std::string, std::string>;
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;

    SignInCallbackListener(std::function<std::string(const Parameters&)> pageFor,
                             std::function<void(const Parameters&)> onCallback, QObject* parent = nullptr);
    ~SignInCallbackListener() override;

    // Starts listening; false when no port could be opened (errorString() says why).
    bool listen();
    quint16 port() const { return _port; }
    QString errorString() const { return _error; }
    bool isListening() const { return _serverFd >= 0; }
    // Stops listening and drops every open connection.
    void close();

private:
    struct Connection;

    void accept();
    void read(int fd);
    void answer(int fd, int status, const QByteArray& reason, const QByteArray& body);
    void drop(int fd);

    std::function<std::string(const Parameters&)> _pageFor;
    std::function<void(const Parameters&)> _onCallback;
    int _serverFd = -1;
    quint16 _port = 0;
    QString _error;
    QSocketNotifier* _serverNotifier = nullptr;
    std::map<int, std::unique_ptr<Connection>> _connections;
    bool _answered = false;
};

}  // namespace shelvora
