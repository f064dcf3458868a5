/*
 * Builds the bottom sheet that asks for confirmation before the learning language changes. Neither
 * button starts the switch itself: both close the overlay, and the confirm button first records a
 * yes in a shared flag. The closed callback reads that flag and only then calls the cubit, so the
 * decision is taken in one place and a close without a recorded yes leaves the language alone.
 */
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/language_switching.h"
#include "core/diagnostics.h"
#include "core/exceptions.h"
#include "domain/language_constants.h"
#include "frame/i18n/transloco.h"
#include "frame/state/active_languages_cubit.h"
#include "ui/flag_icon.h"
#include "ui/glass_container.h"
#include "ui/style/frame_tokens.h"
#include "ui/style/theme.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"
#include "ui/vamu_button.h"
#include "ui/window_overlay.h"

using namespace Qt::StringLiterals;

namespace {

class DragHandle final : public QWidget {
public:
    DragHandle() {
        setFixedSize(FrameTokens::Sheet::kHandleWidth, FrameTokens::Sheet::kHandleHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::colors().borderStrong);
        // Half the height as the corner radius gives fully round ends: a handle 4 pixels high gets
        // a radius of 2.
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
};

// The label is made without a parent, so the caller must add it to a layout, which hands it to the
// widget being laid out. Word wrap lets a long translation grow downwards instead of widening the
// sheet.
ThemedLabel *centred(const QString &text, TextRole role) {
    auto *label = new ThemedLabel(text, role);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QString LanguageSwitching::displayName(const QString &code) {
    // A code the table does not know is still shown: "xx" becomes "XX".
    if (const auto language = LanguageConstants::getByCode(code)) return language->name;
    return code.toUpper();
}

WindowOverlay *showLanguageSwitchSheet(QWidget *context, const QString &code,
                                       ActiveLanguagesCubit &activeLanguages) {
    const QString name = LanguageSwitching::displayName(code);
    const AppTheme &theme = Theme::current();

    auto *body = new QWidget;
    body->setObjectName(u"switchConfirmationSheet"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Tokens::Space::kL);
    column->addWidget(new DragHandle, 0, Qt::AlignHCenter);
    column->addWidget(new FlagIcon(code, FrameTokens::Sheet::kFlagWidth,
                                   FrameTokens::Sheet::kFlagHeight, Tokens::Radius::kMedium),
                      0, Qt::AlignHCenter);
    // The sheet may be open through a change of the interface language: its texts follow.
    auto *title = centred(QString(), TextRole::headlineSmall);
    // The label starts empty and gets its words from the binding. The name is worked out once
    // above and passed in as a fixed value.
    Transloco::bind(title, "text", u"language_switch.sheet_title"_s, {{u"name"_s, name}});
    title->setObjectName(u"sheetTitle"_s);
    column->addWidget(title);
    auto *message = centred(QString(), TextRole::bodyMedium);
    Transloco::bind(message, "text", u"language_switch.sheet_body"_s, {{u"name"_s, name}});
    message->setObjectName(u"sheetBody"_s);
    column->addWidget(message);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(Tokens::Space::kM);
    auto *cancel = new VamuButton(QString(), VamuButton::Variant::Outlined);
    Transloco::bind(cancel, "text", u"language_switch.cancel"_s);
    cancel->setObjectName(u"sheetCancel"_s);
    auto *confirm = new VamuButton(QString(), VamuButton::Variant::Filled);
    Transloco::bind(confirm, "text", u"language_switch.switch"_s);
    confirm->setObjectName(u"sheetSwitch"_s);
    confirm->setAccent(theme.primary);
    // Equal stretch gives both buttons the same share of the row, whatever the length of their
    // texts.
    for (VamuButton *button : {cancel, confirm}) {
        button->setFullWidth(true);
        buttons->addWidget(button, 1);
    }
    column->addLayout(buttons);

    GlassLook look;
    // The corner radius is added to the bottom padding only: a radius of 20 leaves 20 more pixels
    // under the buttons.
    const int sunk = qRound(FrameTokens::Sheet::kRadius);
    look.padding = QMargins(Tokens::Space::kXl, Tokens::Space::kM, Tokens::Space::kXl,
                            Tokens::Space::kXl + sunk);
    look.borderRadius = FrameTokens::Sheet::kRadius;
    look.color = theme.colors.surface;
    look.borderColor = theme.colors.borderSubtle;
    look.boxShadow = theme.colors.shadowElevated;
    auto *panel = new GlassContainer(body, look);

    auto *overlay = new WindowOverlay(context, WindowOverlay::Placement::BottomSheet, panel);
    overlay->setObjectName(u"languageSwitchSheet"_s);
    overlay->setScrimOpacity(FrameTokens::Drawer::kScrimOpacity);
    // Shared ownership keeps the flag alive after this function returns, for the confirm handler
    // and the closed callback.
    auto answer = std::make_shared<bool>(false);
    // Becomes null when the context widget is destroyed, and the callback then drops even a
    // confirmed switch.
    QPointer<QWidget> caller(context);
    // Kept as a plain pointer by the callback, so the cubit must outlive the sheet.
    ActiveLanguagesCubit *cubit = &activeLanguages;
    overlay->setOnClosed([answer, caller, cubit, code] {
        if (!*answer || !caller) return;
        // The light haptic tap of touch devices has no desktop counterpart.
        cubit->switchTo(code);
    });
    QObject::connect(cancel, &QAbstractButton::clicked, overlay, [overlay] { overlay->close(); });
    // The yes has to be stored before close(), because the closed callback decides by it.
    QObject::connect(confirm, &QAbstractButton::clicked, overlay, [overlay, answer] {
        *answer = true;
        overlay->close();
    });
    overlay->open();
    return overlay;
}
