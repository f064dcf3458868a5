#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class VamuButton;

// How a view navigates without knowing the router: the route factory fills these in.
struct NavigationActions {
    std::function<void(const QString &location)> go;
    std::function<bool()> canPop;
    std::function<void()> pop;
};

// A centred frosted card, at most 400 wide, with an error icon, the message, "Try Again" when a
// retry action is given, and a back button that goes to the fallback route, else back one page
// when possible, else to "/dashboard".
class AppErrorView final : public QWidget {
    Q_OBJECT
public:
    struct BackTarget {
        enum class Kind { Go, Pop } kind;
        QString location;
        bool operator==(const BackTarget &) const = default;
    };

    AppErrorView(QString message, std::function<void()> onRetry, QString fallbackRoute,
                 QString backLabel, NavigationActions navigation, QWidget *parent = nullptr);

    [[nodiscard]] static BackTarget backTarget(const QString &fallbackRoute, bool canPop);
    [[nodiscard]] QString message() const;
    [[nodiscard]] VamuButton *retryButton() const { return _retry; }
    [[nodiscard]] VamuButton *backButton() const { return _back; }

private:
    void goBack();

    QString _fallbackRoute;
    NavigationActions _navigation;
    QLabel *_message = nullptr;
    VamuButton *_retry = nullptr;
    VamuButton *_back = nullptr;
};

// A centred frosted card, at most 400 wide, with a spinner (the stylish one or the plain ring),
// the message when given and, when a back action is given, "Back to roadmap".
class AppLoadingView final : public QWidget {
    Q_OBJECT
public:
    AppLoadingView(QString message, bool useStylishSpinner, std::function<void()> onBack,
                   QWidget *parent = nullptr);
    [[nodiscard]] VamuButton *backButton() const { return _back; }

private:
    VamuButton *_back = nullptr;
};

// The lesson placeholder: an image, "Scenario Not Found", the message, "Browse Catalog" and
// "Go Back" (each at most 280 wide).
class ScenarioErrorPlaceholder final : public QWidget {
    Q_OBJECT
public:
    ScenarioErrorPlaceholder(QString message, std::function<void()> onGoBack,
                             std::function<void()> onBrowseCatalog, QWidget *parent = nullptr);
    [[nodiscard]] VamuButton *browseButton() const { return _browse; }
    [[nodiscard]] VamuButton *goBackButton() const { return _goBack; }

private:
    VamuButton *_browse = nullptr;
    VamuButton *_goBack = nullptr;
};
