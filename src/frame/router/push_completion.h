#pragma once

#include <QObject>
#include <QVariant>

// The outcome of one pushed page: the value it was popped with, announced once.
class PushCompletion final : public QObject {
    Q_OBJECT
public:
    void complete(const QVariant &value) {
        if (_done) return;
        _done = true;
        _result = value;
        Q_EMIT completed();
    }
    [[nodiscard]] bool isDone() const { return _done; }
    [[nodiscard]] const QVariant &result() const { return _result; }

Q_SIGNALS:
    void completed();

private:
    bool _done = false;
    QVariant _result;
};
