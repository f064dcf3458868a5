#pragma once

#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

// The network requests one composition started. Closing it aborts every reply still
// running, so each request ends with its composition; a reply started after that is aborted
// at once. The aborted callers resume with a transport failure before anything of the
// composition is released.
class RequestScope final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~RequestScope() override { close(); }

    void track(QNetworkReply *reply);
    void close();
    [[nodiscard]] bool isClosed() const { return _closed; }
    [[nodiscard]] qsizetype runningCount() const;

private:
    QList<QPointer<QNetworkReply>> _replies;
    bool _closed = false;
};
