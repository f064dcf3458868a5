#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

// The outermost view. restartApp discards the whole widget tree below it, with every
// service and state holder that tree owns, and builds it anew from the factory.
class RestartWidget final : public QWidget {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget *(QWidget *parent)>;

    explicit RestartWidget(ChildFactory child, QWidget *parent = nullptr);

    // Restarts the nearest RestartWidget above (or at) the context; nothing when there is none.
    static void restartApp(QWidget *context);

    [[nodiscard]] QWidget *child() const { return _child; }
    [[nodiscard]] int restartCount() const { return _restarts; }

private:
    void rebuild();

    ChildFactory _factory;
    QPointer<QWidget> _child;
    int _restarts = 0;
};
