#pragma once

#include <QLocale>

// Puts an interface language in force for the views: its translation table for Transloco::tr,
// the CJK fallback order of the fonts, and the layout direction (right to left for Arabic).
// The root calls it on start and on every language change; the views follow in place.
namespace InterfaceLocale {

// False when the language's table cannot be loaded; texts then show their keys.
bool apply(const QLocale &locale);

}  // namespace InterfaceLocale
