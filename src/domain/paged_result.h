#pragma once

#include <QList>
#include <QString>
#include <optional>

// One page of a paged cloud list. No token means there is no further page. Pages have no
// value equality: two pages are only ever the same page.
template <typename T>
struct PagedResult {
    QList<T> items;
    std::optional<QString> nextToken;

    [[nodiscard]] static PagedResult empty() { return {}; }
    [[nodiscard]] bool isEmpty() const { return items.isEmpty() && !nextToken; }
};
