// The root follows the learner's theme and interface language: a language change builds the
// published application anew in that language, right to left for Arabic.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "account/sign_in_client.h"
#include "account/sign_in_current_user.h"
#include "app/i18n/transloco.h"
#include "app/state/language_cubit.h"
#include "app/state/theme_cubit.h"
#include "app/ui/my_app.h"
#include "app/ui/page_wrapper.h"
#include "app/ui/restart_widget.h"
#include "data/graphql/cloud_clients.h"
#include "journey/journey_fixture.h"
#include "ui/style/theme.h"

using namespace Qt::StringLiterals;

namespace {

class RootLook : public JourneyTest {
protected:
    void SetUp() override {
        CloudClients::instance().resetForTesting();
        SignInClient::instance().resetForTesting();
        const QString path = dir.filePath(u"amplify_outputs.json"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cloud.configurationText());
        environment.configAssetPath = path;
        environment.documents = std::make_shared<FixedDocumentsDirectory>(dir.path());
        environment.secureStore = std::make_shared<MemorySecureStore>();
        environment.urlLauncher = std::make_shared<NoBrowser>();
        environment.currentUser = std::make_shared<SignInCurrentUser>();
    }
    void TearDown() override {
        SignInClient::instance().resetForTesting();
        CloudClients::instance().resetForTesting();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        Theme::instance().setDark(false);
    }

    QTemporaryDir dir;
    AppEnvironment environment;
};

TEST_F(RootLook, ALanguageChangeRebuildsTheTreeInThatLanguage) {
    RestartWidget root([this](QWidget *parent) { return new MyApp(environment, parent); });
    root.resize(1000, 700);
    root.show();
    auto app = [&] { return qobject_cast<MyApp *>(root.child()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return app() && app()->published(); }, 10000));
    QPointer<PageWrapper> before = app()->published();
    LanguageCubit &language = app()->state().registry()->get<LanguageCubit>();

    language.changeLanguage(u"ar"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return before.isNull(); }, 5000));
    ASSERT_NE(app()->published(), nullptr);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(app()->published()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(Transloco::tr("nav.home"),
              AppLocalizations::forLocale(QLocale(u"ar_SA"_s))->translate("nav.home"));
    EXPECT_EQ(root.restartCount(), 0);

    language.changeLanguage(u"de"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::layoutDirection() == Qt::LeftToRight; }, 5000));
    EXPECT_EQ(Transloco::tr("header.menu"), u"Menü"_s);

    ThemeCubit &theme = app()->state().registry()->get<ThemeCubit>();
    theme.setTheme(ThemeMode::Dark);
    ASSERT_TRUE(QTest::qWaitFor([] { return Theme::isDark(); }, 5000));
    theme.setTheme(ThemeMode::Light);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Theme::isDark(); }, 5000));
}

}  // namespace
