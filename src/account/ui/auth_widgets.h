#pragma once

#include <QAbstractButton>
#include <QEasingCurve>
#include <QLabel>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/glass_container.h"
#include "ui/icons.h"
#include "ui/style/tokens.h"

class AuthFormCubit;
struct AuthFormState;
class QCheckBox;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class FooterRow;
class ThemedLabel;
class Tween;
class VamuButton;

namespace AuthUi {

// A tween that repaints the view (and runs onFrame) as it moves; it lives with the view.
Tween *tween(QWidget *view, qreal initial, std::function<void()> onFrame = {},
             QEasingCurve::Type curve = QEasingCurve::Linear);

// Runs the action on a click; nothing it throws leaves the slot.
void onClick(QAbstractButton *button, std::function<void()> action);
// Runs the action when Escape is pressed anywhere on the page.
void onEscape(QWidget *page, std::function<void()> action);
// A frosted card whose look is made anew from the theme in force whenever the theme changes.
[[nodiscard]] QWidget *themedCard(QWidget *child, std::function<GlassLook()> look);
// Shows the notice on the window, so it stays over the sign-in screen a form hands over to.
// The notice stays in the form's state: it is shown when it first appears, and `shown` keeps
// the one last shown.
void showSignInNotice(QWidget *page, const std::optional<QString> &notice,
                      std::optional<QString> &shown);
// A title label: large, bold, centred unless told otherwise.
[[nodiscard]] ThemedLabel *title(const QString &text, Qt::Alignment alignment = Qt::AlignLeft);
// A text link (the kit's text button), with the text as its accessible name.
[[nodiscard]] QAbstractButton *link(const QString &text);
// A footer row: the text, then the link, centred.
[[nodiscard]] FooterRow *footerRow(const QString &text, QAbstractButton *link);
// Adds "Already have an account? Sign In" under the column; answers the link.
[[nodiscard]] QAbstractButton *addSignInFooter(QVBoxLayout *column);
// The full-width main button of a form, 56 (or the given) pixels high.
[[nodiscard]] VamuButton *primaryButton(const QString &text, const QString &objectName,
                                        int height = Tokens::Account::kButtonHeight);

// Shows the key's text on the view in the language in force, and again after every language
// change for as long as the view lives: a field's label, a footer row's text, a control's text
// and accessible name, or a label's text.
void translate(QWidget *view, QString key);
template <class View>
View *translated(View *view, QString key) {
    translate(view, std::move(key));
    return view;
}

// Renders the form's state on page now, on every state its holder publishes and after every
// language change (the state's messages are worded as they are shown), while page lives.
void followForm(QWidget *page, AuthFormCubit &cubit, QStringView component,
                std::function<void(const AuthFormState &)> render);

// A vertical scroll area over the page's own background: neither it nor the content paints.
[[nodiscard]] QScrollArea *scrollable(QWidget *content);
// An icon-only back arrow with the given accessible name, in the colour the theme gives.
[[nodiscard]] QAbstractButton *backArrow(const QString &name, std::function<QColor()> color);

}  // namespace AuthUi

// A labelled text field with its message line under it. A password field hides its text and
// has an eye button that shows it (a crossed-out eye while hidden, unless told otherwise).
class AuthTextField final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel)
public:
    struct Options {
        bool password = false;
        std::optional<Icon> leadingIcon;
        QString placeholder;
        int maxLength = 0;
        bool large = false;  // big centred characters with wide spacing (codes)
        bool openEyeWhileHidden = false;
        QString objectName;
    };

    AuthTextField(const QString &label, Options options, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *edit() const { return _edit; }
    // The label above the field, which also names the field for screen readers.
    [[nodiscard]] QString label() const;
    void setLabel(const QString &label);
    [[nodiscard]] QString text() const;
    void setText(const QString &text);
    // Shows the message under the field; none hides it.
    void setError(const std::optional<QString> &message);
    [[nodiscard]] QString error() const;
    [[nodiscard]] bool isObscured() const { return _obscured; }
    [[nodiscard]] QToolButton *eyeButton() const { return _eye; }
    // The field and its eye; the eye stays usable while the field is locked.
    void setLocked(bool locked);

Q_SIGNALS:
    void submitted();
    void textEdited(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void setObscured(bool obscured);

    Options _options;
    ThemedLabel *_label;
    QLineEdit *_edit;
    QToolButton *_eye = nullptr;
    QLabel *_error;
    bool _obscured = false;
    bool _hasError = false;
};

// The text of a footer row before its link. A long text wraps rather than pushing the link out
// of a narrow card.
class FooterRow final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    FooterRow(const QString &text, QAbstractButton *link, QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;
    void setText(const QString &text);

private:
    ThemedLabel *_label;
};

// A tinted box with a message: red for errors, green for notices. Hidden while empty.
class AuthMessageBox final : public QLabel {
    Q_OBJECT
public:
    enum class Kind { Error, Info };
    explicit AuthMessageBox(Kind kind, QWidget *parent = nullptr);
    void setMessage(const std::optional<QString> &message);

private:
    void restyle();
    Kind _kind;
};

// The logo and the product name.
class BrandRow final : public QWidget {
    Q_OBJECT
public:
    explicit BrandRow(int logoHeight, QWidget *parent = nullptr);
    void setLogoHeight(int height);

private:
    QLabel *_logo;
};

// The consent to AI data processing: a tick box, and its sentence with the privacy link. A
// click on the sentence outside the link flips the box; the link opens the privacy page.
class ConsentRow final : public QWidget {
    Q_OBJECT
public:
    explicit ConsentRow(std::function<void()> openPrivacyPage, QWidget *parent = nullptr);
    [[nodiscard]] QCheckBox *checkBox() const { return _box; }
    [[nodiscard]] QLabel *sentence() const { return _sentence; }
    // Busy: box and sentence are inert; the link still works.
    void setBusy(bool busy);

Q_SIGNALS:
    void toggled(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void render();

    QCheckBox *_box;
    QLabel *_sentence;
    bool _busy = false;
    bool _linkClicked = false;
};

// A full-width pill button 56 high with a picture or an icon before its label; shows a small
// spinner in place of its label while busy.
class ProviderButton final : public QAbstractButton {
    Q_OBJECT
public:
    ProviderButton(const QString &text, QString picturePath, std::optional<Icon> icon,
                   QWidget *parent = nullptr);
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString _picture;
    std::optional<Icon> _icon;
    bool _busy = false;
    bool _hovered = false;
};

// The picture panel of the account screens: the hero picture covering the panel, anchored at
// its left middle, under a faint dark gradient.
class HeroPicture final : public QWidget {
    Q_OBJECT
public:
    explicit HeroPicture(QString path, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _path;
};

// The page of the sign-in, sign-up and verification screens: wider than the breakpoint, the
// hero picture (6 shares) beside the form panel (4 shares); else the form panel alone. The
// form panel centres the content, scrollable, at most maxWidth wide.
class AuthScaffold final : public QWidget {
    Q_OBJECT
public:
    enum class Panel { Gradient, Plain };
    struct Options {
        int breakpoint = 600;
        int maxWidth = 450;
        Panel panel = Panel::Gradient;
        // Side margin around the content at the wide and the narrow layout.
        int wideSideMargin = 24;
        int narrowSideMargin = 24;
        int verticalMargin = 24;
    };

    AuthScaffold(QWidget *content, Options options, QWidget *parent = nullptr);
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] QWidget *hero() const { return _hero; }

Q_SIGNALS:
    void layoutChanged(bool wide);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);

    Options _options;
    QWidget *_hero;
    QWidget *_panel;
    QWidget *_inner = nullptr;
    QVBoxLayout *_column;
    bool _wide = false;
};

// The frosted card of the account screens: a column of rows with the given spacing.
[[nodiscard]] QWidget *authCard(QVBoxLayout *&column);
