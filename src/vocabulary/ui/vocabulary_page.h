#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

#include "vocabulary/word_list_state.h"

class AppRouter;
class ITtsService;
class QHBoxLayout;
class QLabel;
class QToolButton;
class VamuButton;
class VocabularyCubit;
class VocabularyWidget;

// What the vocabulary page works with. Without a holder (the learner has no complete learning
// profile) the page shows `failure` in place of the list.
struct VocabularyPageServices {
    VocabularyCubit *cubit = nullptr;
    ITtsService *tts = nullptr;
    AppRouter &router;
    QString targetLanguage;
    QString nativeLanguage;
    QString failure;
};

// The learner's words at "/vocabulary": an app bar with the way back and "Practice", and the
// word list panel searching on the server while the holder has words.
class VocabularyPage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kContentPadding = 16;

    explicit VocabularyPage(VocabularyPageServices services, QWidget *parent = nullptr);
    ~VocabularyPage() override;

    [[nodiscard]] VocabularyWidget *panel() const { return _panel; }
    [[nodiscard]] VamuButton *practiceButton() const { return _practice; }
    // Whether the light theme's picture is painted behind the page.
    [[nodiscard]] bool showsBackgroundImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render(const VocabularyState &state);
    void renderFailure(const QString &text);
    void showBody(QWidget *body);
    void startPractice();
    void goBack();
    void restyle();
    // The one colour the page paints, or nothing while its picture shows.
    [[nodiscard]] std::optional<QColor> plainColour() const;
    void nameGround();
    void fitContent();

    VocabularyPageServices _services;
    QWidget *_appBar = nullptr;
    QLabel *_title = nullptr;
    QToolButton *_back = nullptr;
    VamuButton *_practice = nullptr;
    QWidget *_content = nullptr;
    QWidget *_body = nullptr;
    VocabularyWidget *_panel = nullptr;
};
