#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <functional>

#include "settings/developer_tools.h"
#include "ui/icons.h"

class QVBoxLayout;

// One tool of the developer tab: a whole tappable frosted card with the tool's icon on a
// square tinted with its accent, the title, the subtitle and a chevron.
class DeveloperToolRow final : public QAbstractButton {
    Q_OBJECT
public:
    DeveloperToolRow(Icon icon, const QColor &accent, const QString &title, const QString &subtitle,
                     bool compact, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    QColor _accent;
    QString _subtitle;
    bool _compact;
};

// The administrators' and testers' tools of the settings screen: test profiles, the onboarding
// reset, the listening cache, the current roadmap and the guided tours, each a row that runs
// its tool and tells the outcome in a message at the bottom of the page. The two tools that
// delete ask first. It is compact on windows narrower than 600.
class DeveloperTab final : public QWidget {
    Q_OBJECT
public:
    explicit DeveloperTab(DeveloperTools &tools, QWidget *parent = nullptr);

    // The confirmations, as the rows ask them.
    void confirmOnboardingReset();
    void confirmRoadmapDeletion();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build(bool compact);
    void followWidth();
    void showNotice(const DeveloperNotice &notice);
    // A dialog with title and body, "common.cancel" and a red action; yes runs confirmed while
    // the tab is there.
    void confirm(const QString &name, const QString &title, const QString &body,
                 const QString &action, std::function<void()> confirmed);

    DeveloperTools &_tools;
    bool _compact = false;
    bool _built = false;
    QWidget *_page = nullptr;
};
