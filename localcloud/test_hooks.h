#pragma once

#include <QJsonObject>
#include <functional>

#include "localcloud/route_outcome.h"

namespace localcloud {

class LocalCloud;

// A test hook's answer to its JSON body; throw FormatException for a bad body (HTTP 400).
using TestHookHandler = std::function<QJsonObject(const QJsonObject &body)>;

// Routes under /__test/ that let tests steer the stand-in, and the Echo operation that
// shows what a call looked like on arrival. Installed only when test hooks are on.
namespace TestHooks {

inline constexpr QStringView kEchoOperation = u"Echo";

// POST only; an empty body counts as {}; anything but a JSON object is refused with 400.
[[nodiscard]] RouteHandler route(TestHookHandler handler);

// inject, token, reset and the Echo operation.
void install(LocalCloud &cloud);

}  // namespace TestHooks
}  // namespace localcloud
