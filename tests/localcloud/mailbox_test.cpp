// The e-mails of the user pool land in the data folder's mailbox, where only the owner reads
// them, and never in the console.
#include "localcloud/mailbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "core/diagnostics.h"
#include "support/file_mode.h"
#include "support/local_cloud_fixture.h"

namespace mailbox_test {

using namespace localcloud;
using namespace Qt::StringLiterals;

namespace {

const QString kMailboxEmail = u"ada@example.com"_s;

// A file that can't be opened reads as empty text, so a missing message shows up as a failed
// content check.
QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class MailboxDeliveryTest : public ::testing::Test {
protected:
    // Posts one action in the Cognito wire form, where the action travels in the X-Amz-Target
    // header and not in the body. The body is taken by value because the client id is added to it.
    RawHttpAnswer pool(const QByteArray &action, QJsonObject body) {
        body.insert(u"ClientId"_s, lc.cloud().userPoolClientId());
        return lc.post(u"/userpool"_s, QJsonDocument(body).toJson(QJsonDocument::Compact),
                       {{"Content-Type", "application/x-amz-json-1.1"},
                        {"X-Amz-Target", "AWSCognitoIdentityProviderService." + action}});
    }
    // Built from the data folder instead of asking the mailbox, so that the test can compare the
    // two.
    [[nodiscard]] QString folder() { return lc.cloud().dataDir() + u"/mailbox"_s; }
    // Sorting by name gives the order of delivery, because each name starts with a zero-padded
    // number.
    [[nodiscard]] QStringList messages() {
        return QDir(folder()).entryList(QDir::Files, QDir::Name);
    }

    LocalCloudFixture lc;
};

TEST_F(MailboxDeliveryTest, EachCodeArrivesAsAFileOnlyTheOwnerReadsAndNeverInTheConsole) {
    EXPECT_EQ(lc.cloud().mailbox().folder(), folder());
    EXPECT_EQ(fileMode(folder()), 0700);
    // Capturing starts before the first request, so the lines logged for both deliveries are in
    // it.
    diag::ScopedCapture capture;
    ASSERT_EQ(pool("SignUp",
                   {{u"Username"_s, kMailboxEmail}, {u"Password"_s, u"correct horse battery"_s}})
                  .status,
              200);
    ASSERT_EQ(
        pool("ConfirmSignUp", {{u"Username"_s, kMailboxEmail},
                               {u"ConfirmationCode"_s, lc.mailedCode(kMailboxEmail, u"signUp"_s)}})
            .status,
        200);
    ASSERT_EQ(pool("ForgotPassword", {{u"Username"_s, kMailboxEmail}}).status, 200);

    const QString signUpCode = lc.mailedCode(kMailboxEmail, u"signUp"_s);
    const QString resetCode = lc.mailedCode(kMailboxEmail, u"resetPassword"_s);
    // Exactly two files: confirming the sign-up succeeds without sending a message of its own.
    ASSERT_EQ(messages(),
              (QStringList{u"0001-sign-up-code.txt"_s, u"0002-password-reset-code.txt"_s}));
    const struct {
        QString file;
        QString subject;
        QString line;
    } expected[] = {
        {messages()[0], u"Subject: Your verification code"_s,
         u"Your verification code is "_s + signUpCode + u"."_s},
        {messages()[1], u"Subject: Your password reset code"_s,
         u"Your password reset code is "_s + resetCode + u"."_s},
    };
    for (const auto &message : expected) {
        SCOPED_TRACE(message.file.toStdString());
        const QString path = folder() + u'/' + message.file;
        EXPECT_EQ(fileMode(path), 0600);
        // Split into lines so that each check needs a whole line to match, not just a fragment
        // somewhere in the text.
        const QStringList lines = readText(path).split(u'\n');
        EXPECT_TRUE(lines.contains(u"To: "_s + kMailboxEmail));
        EXPECT_TRUE(lines.contains(message.subject));
        EXPECT_TRUE(lines.contains(message.line));
    }
    const QString console = capture.lines().join(u'\n');
    EXPECT_FALSE(console.contains(signUpCode)) << console.toStdString();
    EXPECT_FALSE(console.contains(resetCode)) << console.toStdString();
    EXPECT_FALSE(console.contains(kMailboxEmail)) << console.toStdString();
    // The log does name the delivered file, which shows that the checks above didn't pass merely
    // because nothing was logged.
    EXPECT_TRUE(console.contains(u"0002-password-reset-code.txt"_s)) << console.toStdString();
}

TEST(MailboxTest, ClosesAnOpenFolderAndNumbersAfterTheMessagesItHolds) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"mailbox"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    // This is mode 0705: others can list and enter the folder until the mailbox takes it over.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    // An empty file is enough, as the next number comes from the name: 0009 leads to 0010.
    QFile earlier(folder + u"/0009-sign-up-code.txt"_s);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();

    Mailbox mailbox(folder);
    EXPECT_EQ(fileMode(folder), 0700);
    // The caller supplies the date, which keeps the whole text of the message predictable.
    const QString path =
        mailbox.deliver({.to = kMailboxEmail, .subject = u"Hello"_s, .body = u"Hi"_s}, u"note",
                        u"Mon, 1 Dec 2025 09:00:00 +0000"_s);
    EXPECT_EQ(path, folder + u"/0010-note.txt"_s);
    // A blank line parts the headers from the body, and the body "Hi" gets a closing line break.
    EXPECT_EQ(readText(path),
              u"From: Vamu <no-reply@localcloud.invalid>\nTo: ada@example.com\n"
              u"Date: Mon, 1 Dec 2025 09:00:00 +0000\nSubject: Hello\n\nHi\n"_s);
}

}  // namespace

}  // namespace mailbox_test
