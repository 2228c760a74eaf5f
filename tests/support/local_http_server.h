// A small HTTP server on 127.0.0.1 for tests of the program's web requests: it answers each path
// with a fixed status, headers and body, records what was asked, and can stay silent.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace veltran::testing {

class LocalHttpServer {
public:
    struct Page {
        int status = 200;
        QByteArray body;
        QByteArray location;  // for redirects
    };

    LocalHttpServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // "http://127.0.0.1:PORT/"
    QString site() const { return QString("http://127.0.0.1:%1/").arg(server_.serverPort()); }

    QHash<QByteArray, Page> pages;  // by path, "/whatsnew.htm"; others answer 404
    bool silent = false;            // accept connections but never answer
    QStringList requests;           // "HEAD /whatsnew.htm"

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = pending_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending_.remove(socket);
        if (first.size() < 2) return;
        requests.append(QString::fromLatin1(first[0] + ' ' + first[1]));
        if (silent) return;
        const Page page = pages.value(first[1], Page{404, "not here", {}});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(page.status) + " X\r\n";
        if (!page.location.isEmpty()) reply += "Location: " + page.location + "\r\n";
        reply += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(page.body.size()) +
                 "\r\nConnection: close\r\n\r\n";
        if (first[0] != "HEAD") reply += page.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

// An address where nothing listens (a privileged port no test server gets): every request
// fails at once.
inline QString closedSite() { return "http://127.0.0.1:1/"; }

}  // namespace veltran::testing
