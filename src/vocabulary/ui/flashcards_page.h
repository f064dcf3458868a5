#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/alert_dialog.h"
#include "vocabulary/flashcard_session_state.h"

class AppRouter;
class FlashcardsCubit;
class FlashcardsWidget;
class ITtsService;

// The learner's languages as the profile holds them now; an empty target means none.
struct FlashcardLanguages {
    QString target;
    QString native;
};

// What the flashcards page works with; its route factory fills it in.
struct FlashcardsPageServices {
    FlashcardsCubit &session;
    AppRouter &router;
    ITtsService *tts = nullptr;
    bool cramMode = false;
    std::function<FlashcardLanguages()> languages;
    // The frame's top bar with a back action, shown outside the desktop frame.
    std::function<QWidget *(std::function<void()> onBack)> makeHeader;
};

// "/flashcards": the learner's due words (hard words in cram mode) as a deck on the
// dashboard's backdrop; loading, error (with a snack bar), empty and deck views; after the last
// card the session's XP in a dialog that leads to the dashboard or to another round.
class FlashcardsPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRoomyWidth = 600;
    static constexpr QSize kDeckMax{1200, 700};

    explicit FlashcardsPage(FlashcardsPageServices services, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *body() const { return _body; }
    [[nodiscard]] QWidget *header() const { return _header; }
    [[nodiscard]] FlashcardsWidget *deck() const { return _deck; }
    [[nodiscard]] AlertDialog *completionDialog() const { return _dialog; }

    // Loads a new session for the profile's languages as they are now; nothing without a
    // target language.
    void reload();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const FlashcardsState &state);
    void showBody(QWidget *body);
    void followFrame();
    void showCompletionDialog(qint64 xp);
    void backToDashboard();

    FlashcardsPageServices _services;
    bool _dark = false;
    QWidget *_header = nullptr;
    QWidget *_content = nullptr;
    QWidget *_body = nullptr;
    FlashcardsWidget *_deck = nullptr;
    QPointer<AlertDialog> _dialog;
    QImage _background;
    mutable QImage _scaledBackground;
};
