#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <string>

class QTcpServer;
class QTcpSocket;

namespace shelvora {

// The one-shot HTTP listener of a browser sign-in on 127.0.0.1 with a port the system chooses.
// Only a GET of the callback path counts: it is answered with the page `pageFor` builds for its
// query parameters, the listener closes, and `onCallback` gets the parameters once. Any other
// request is answered 404 and the listener keeps waiting. Requests are read up to a small cap.
class LoopbackCallbackListener : public QObject {
    Q_OBJECT
public:
    using Parameters = std::map<std::string, std::string>;
    static constexpr qsizetype kMaxRequestBytes = 16 * 1024;

    LoopbackCallbackListener(std::function<std::string(const Parameters&)> pageFor,
                             std::function<void(const Parameters&)> onCallback, QObject* parent = nullptr);
    ~LoopbackCallbackListener() override;

    // Starts listening; false when no port could be opened.
    bool listen();
    quint16 port() const;
    QString errorString() const;
    bool isListening() const;
    // Stops listening and drops every open connection.
    void close();

private:
    void accept();
    void read(QTcpSocket* socket);

    QTcpServer* _server = nullptr;
    std::function<std::string(const Parameters&)> _pageFor;
    std::function<void(const Parameters&)> _onCallback;
    bool _answered = false;
};

}  // namespace shelvora
