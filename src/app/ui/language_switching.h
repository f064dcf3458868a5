#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "frame/state/active_languages_state.h"

class ActiveLanguagesCubit;
class AppRouter;
class ThemedLabel;
class WindowOverlay;

namespace LanguageSwitching {

// The English name of the code's language, or the code in upper case when it is unknown.
[[nodiscard]] QString displayName(const QString &code);

}  // namespace LanguageSwitching

// Asks in a bottom sheet whether to switch the learning language to code. "Switch" (while
// context is still shown) starts ActiveLanguagesCubit::switchTo; "Cancel", a tap outside the
// sheet or Escape switch nothing.
WindowOverlay *showLanguageSwitchSheet(QWidget *context, const QString &code,
                                       ActiveLanguagesCubit &activeLanguages);

// The learning languages, as the header's compact pill with its menu or as the side menu's
// list; follows every state of the active languages.
class LanguageSwitcher final : public QWidget {
    Q_OBJECT
public:
    enum class Variant { MenuItem, Pill };

    LanguageSwitcher(Variant variant, ActiveLanguagesCubit &activeLanguages, AppRouter &router,
                     QWidget *parent = nullptr);
    [[nodiscard]] Variant variant() const { return _variant; }

    // The value of the pill menu's last entry.
    static constexpr QStringView kAddLanguageValue = u"__add_language__";

private:
    void render(const ActiveLanguagesState &state);
    void renderPill(const ActiveLanguagesState &state);
    void renderList(const ActiveLanguagesState &state);
    // The pill's tooltip and name for screen readers, in the language in force.
    void wordPill(const ActiveLanguagesState &state);
    void openPillMenu(QWidget *pill);
    // Closes the side menu this list sits in, then asks to switch to code.
    void onLanguageTap(const QString &code);
    void onAddLanguageTap();

    Variant _variant;
    ActiveLanguagesCubit &_activeLanguages;
    AppRouter &_router;
    QWidget *_content = nullptr;
};
