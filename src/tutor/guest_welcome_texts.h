#pragma once

#include <QString>
#include <QStringView>
#include <functional>

// The texts of the guest tutor's way out ("title", "body", "subtle_continue"): the
// translation of "tutor.guest_error." + key when the table has one, else the built-in text
// of the interface language (Albanian, "sq", included), else the English one.
[[nodiscard]] QString guestTutorText(QStringView key, QStringView languageCode,
                                     const std::function<QString(const QString &)> &translate);
