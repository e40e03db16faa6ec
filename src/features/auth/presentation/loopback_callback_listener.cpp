#include "features/auth/presentation/loopback_callback_listener.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "features/auth/domain/browser_sign_in.h"

namespace shelvora {

namespace {

void answerAndClose(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& contentType,
                    const QByteArray& body) {
    QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
    response += "Content-Type: " + contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    response += body;
    socket->write(response);
    socket->disconnectFromHost();
}

}  // namespace

LoopbackCallbackListener::LoopbackCallbackListener(std::function<std::string(const Parameters&)> pageFor,
                                                   std::function<void(const Parameters&)> onCallback,
                                                   QObject* parent)
    : QObject(parent), _server(new QTcpServer(this)), _pageFor(std::move(pageFor)), _onCallback(std::move(onCallback)) {
    connect(_server, &QTcpServer::newConnection, this, &LoopbackCallbackListener::accept);
}

LoopbackCallbackListener::~LoopbackCallbackListener() { close(); }

bool LoopbackCallbackListener::listen() { return _server->listen(QHostAddress::LocalHost, 0); }

quint16 LoopbackCallbackListener::port() const { return _server->serverPort(); }

QString LoopbackCallbackListener::errorString() const { return _server->errorString(); }

bool LoopbackCallbackListener::isListening() const { return _server->isListening(); }

void LoopbackCallbackListener::close() {
    _server->close();
    for (auto* socket : findChildren<QTcpSocket*>()) socket->abort();
}

void LoopbackCallbackListener::accept() {
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    }
}

void LoopbackCallbackListener::read(QTcpSocket* socket) {
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    if (request.size() > kMaxRequestBytes) {
        answerAndClose(socket, 431, "Request Header Fields Too Large", "text/plain; charset=utf-8", {});
        return;
    }
    const qsizetype lineEnd = request.indexOf("\r\n");
    if (lineEnd < 0 || !request.contains("\r\n\r\n")) {
        socket->setProperty("request", request);
        return;
    }
    const QList<QByteArray> parts = request.left(lineEnd).split(' ');
    const QByteArray method = parts.value(0);
    const QUrl target = QUrl(QString::fromLatin1(parts.value(1)));
    if (_answered || !isSocialCallbackRequest(method.toStdString(), target.path().toStdString())) {
        answerAndClose(socket, 404, "Not Found", "text/plain; charset=utf-8", "Not Found");
        return;
    }
    Parameters parameters;
    for (const auto& [name, value] : QUrlQuery(target).queryItems(QUrl::FullyDecoded)) {
        parameters.emplace(name.toStdString(), value.toStdString());
    }
    _answered = true;
    const std::string page = _pageFor(parameters);
    answerAndClose(socket, 200, "OK", "text/html; charset=utf-8", QByteArray::fromStdString(page));
    socket->flush();
    _server->close();
    if (_onCallback) _onCallback(parameters);
}

}  // namespace shelvora
