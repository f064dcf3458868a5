#pragma once

#include <QString>
#include <QWidget>

// A plain page that names its route, shown until the route's screen exists.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    PlaceholderPage(const QString &route, const QString &detail, QWidget *parent = nullptr);
    [[nodiscard]] const QString &route() const { return _route; }

private:
    QString _route;
};
