#include "features/auth/presentation/sign_in_callback_listener.h"

#include <QSocketNotifier>
#include <QUrl>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "features/auth/domain/browser_sign_in.h"

namespace shelvora {

struct SignInCallbackListener::Connection {
    std::unique_ptr<QSocketNotifier> notifier;
    QByteArray request;
};

SignInCallbackListener::SignInCallbackListener(std::function<std::string(const Parameters&)> pageFor,
                                                   std::function<void(const Parameters&)> onCallback,
                                                   QObject* parent)
    : QObject(parent), _pageFor(std::move(pageFor)), _onCallback(std::move(onCallback)) {}

SignInCallbackListener::~SignInCallbackListener() { close(); }

bool SignInCallbackListener::listen() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        _error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;  // the system chooses a free port
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        _error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    _serverFd = fd;
    _port = ntohs(address.sin_port);
    _serverNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(_serverNotifier, &QSocketNotifier::activated, this, &SignInCallbackListener::accept);
    return true;
}

void SignInCallbackListener::close() {
    delete _serverNotifier;
    _serverNotifier = nullptr;
    if (_serverFd >= 0) ::close(_serverFd);
    _serverFd = -1;
    while (!_connections.empty()) drop(_connections.begin()->first);
}

void SignInCallbackListener::accept() {
    while (_serverFd >= 0) {
        const int client = ::accept4(_serverFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;
        auto connection = std::make_unique<Connection>();
        connection->notifier = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
        connect(connection->notifier.get(), &QSocketNotifier::activated, this, [this, client] { read(client); });
        _connections[client] = std::move(connection);
    }
}

void SignInCallbackListener::read(int fd) {
    const auto found = _connections.find(fd);
    if (found == _connections.end()) return;
    QByteArray& request = found->second->request;
    char chunk[4096];
    for (;;) {
        const ssize_t received = ::recv(fd, chunk, sizeof(chunk), 0);
        if (received > 0) {
            request.append(chunk, static_cast<qsizetype>(received));
            if (request.size() > kMaxRequestBytes) return answer(fd, 431, "Request Header Fields Too Large", {});
            continue;
        }
        if (received == 0) return drop(fd);  // closed before a whole request arrived
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return drop(fd);
    }
    const qsizetype lineEnd = request.indexOf("\r\n");
    if (lineEnd < 0 || !request.contains("\r\n\r\n")) return;  // more to come
    const QList<QByteArray> parts = request.left(lineEnd).split(' ');
    const QByteArray method = parts.value(0);
    const QUrl target(QString::fromLatin1(parts.value(1)));
    if (_answered || !isSocialCallbackRequest(method.toStdString(), target.path().toStdString())) {
        return answer(fd, 404, "Not Found", "Not Found");
    }
    Parameters parameters;
    for (const auto& [name, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded)) {
        parameters.emplace(name.toStdString(), value.toStdString());
    }
    _answered = true;
    answer(fd, 200, "OK", QByteArray::fromStdString(_pageFor(parameters)));
    close();
    if (_onCallback) _onCallback(parameters);
}

void SignInCallbackListener::answer(int fd, int status, const QByteArray& reason, const QByteArray& body) {
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
    response += status == 200 ? "Content-Type: text/html; charset=utf-8\r\n" : "Content-Type: text/plain; charset=utf-8\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    response += body;
    // The answer is small; a peer that does not read it in time loses the rest.
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    qsizetype sent = 0;
    while (sent < response.size()) {
        const ssize_t written = ::send(fd, response.constData() + sent, static_cast<size_t>(response.size() - sent), MSG_NOSIGNAL);
        if (written <= 0) break;
        sent += written;
    }
    ::shutdown(fd, SHUT_WR);
    drop(fd);
}

void SignInCallbackListener::drop(int fd) {
    const auto found = _connections.find(fd);
    if (found == _connections.end()) return;
    found->second->notifier->setEnabled(false);
    // The notifier may be the one whose signal runs now; it goes with the next turn of the loop.
    found->second->notifier.release()->deleteLater();
    _connections.erase(found);
    ::close(fd);
}

}  // namespace shelvora

#include "moc_sign_in_callback_listener.cpp"
