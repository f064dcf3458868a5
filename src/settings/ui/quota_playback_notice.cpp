/*
 * Finds the snack-bar host for a widget and hands it a self-painted bar with a title and a body,
 * shown for kNoticeStay. The texts are read once when the bar is built, so a language change does
 * not reach a bar already on show.
 */
#include "settings/ui/quota_playback_notice.h"

#include <QPainter>
#include <QVBoxLayout>

#include "frame/i18n/transloco.h"
#include "settings/ui/quota_tokens.h"
#include "ui/snack_bar.h"
#include "ui/style/tokens.h"
#include "ui/themed_label.h"

namespace {

// Draws its own background and uses fixed colours, so it looks the same in the light and the dark
// theme.
class NoticeBar final : public QWidget {
public:
    NoticeBar() {
        setObjectName(QStringLiteral("quotaPlaybackNotice"));
        setAttribute(Qt::WA_StyledBackground, false);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(QuotaTokens::kNoticeMargin, Tokens::Space::kM,
                                   QuotaTokens::kNoticeMargin, Tokens::Space::kM);
        column->setSpacing(QuotaTokens::kNoticeGap);
        auto *title =
            new ThemedLabel(Transloco::tr("quota.playback_notice.title"), TextRole::titleSmall);
        title->setObjectName(QStringLiteral("quotaNoticeTitle"));
        title->setWeight(QFont::Bold);
        title->setWordWrap(true);
        // The picker ignores the theme it is given, since the fill behind the text does not follow
        // the theme either.
        title->setColorPicker([](const AppTheme &) { return QuotaTokens::kNoticeTitle; });
        auto *body =
            new ThemedLabel(Transloco::tr("quota.playback_notice.body"), TextRole::bodyMedium);
        body->setObjectName(QStringLiteral("quotaNoticeBody"));
        body->setWordWrap(true);
        body->setColorPicker([](const AppTheme &) { return QuotaTokens::kNoticeBody; });
        column->addWidget(title);
        column->addWidget(body);
        // Joins both texts into one name, "title. body", so assistive tools can announce the
        // notice as a whole.
        setAccessibleName(title->text() + u". " + body->text());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QuotaTokens::kNoticeFill);
        painter.drawRoundedRect(QRectF(rect()), Tokens::Radius::kMedium, Tokens::Radius::kMedium);
    }
};

}  // namespace

void showQuotaPlaybackNotice(const QWidget *context) {
    SnackBarHost *host = SnackBarHost::of(context);
    // The host is checked before the bar is made, so without a host no widget is left without an
    // owner.
    if (!host) return;
    host->showBar(new NoticeBar, QuotaTokens::kNoticeStay);
}
