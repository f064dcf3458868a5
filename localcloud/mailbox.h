#pragma once

#include <QString>
#include <QStringView>

namespace localcloud {

// One e-mail the cloud would have sent.
struct MailMessage {
    QString to;
    QString subject;
    QString body;
};

// Where the e-mails the cloud would send arrive on this machine: a folder only the owner may
// open, one file per message, named so that the newest sorts last ("0007-sign-up-code.txt").
// A person reads a code there with any file viewer; nothing of a message reaches the console.
class Mailbox final {
public:
    static constexpr QStringView kFolderName = u"mailbox";

    // Makes the folder (mode 0700) when missing and closes it when it is not.
    // Throws Exception when it cannot.
    explicit Mailbox(QString folder);

    [[nodiscard]] const QString &folder() const { return _folder; }

    // Writes the message readable by the owner only and answers its file. `kind` names the
    // file ("sign-up-code"). Throws Exception when the file cannot be written.
    QString deliver(const MailMessage &message, QStringView kind, const QString &date);

private:
    QString _folder;
    int _lastNumber = 0;
};

}  // namespace localcloud
