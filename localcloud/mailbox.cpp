/*
 * Stores each message as a numbered text file in one folder. The constructor prepares the folder
 * and finds the highest number already used, and deliver counts on from there, so numbering
 * continues across restarts.
 */
#include "localcloud/mailbox.h"

#include <QDir>
#include <QFile>

#include "core/exceptions.h"
#include "localcloud/owner_only_file.h"

using namespace Qt::StringLiterals;

namespace localcloud {

Mailbox::Mailbox(QString folder) : _folder(std::move(folder)) {
    if (!QDir().mkpath(_folder)) throw Exception(u"Cannot create the mailbox " + _folder);
    // Its messages hold codes that open accounts: nobody else may even list them.
    if (!QFile::setPermissions(_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw Exception(u"Cannot restrict the mailbox " + _folder);
    // "0007-sign-up-code.txt" yields 7, so the next file starts with 0008; a name without a
    // leading number yields 0 and changes nothing.
    const QStringList names = QDir(_folder).entryList({u"*.txt"_s}, QDir::Files);
    for (const QString &name : names)
        _lastNumber = std::max(_lastNumber, name.section(u'-', 0, 0).toInt());
}

QString Mailbox::deliver(const MailMessage &message, QStringView kind, const QString &date) {
    const int number = _lastNumber + 1;
    const QString path =
        _folder + u'/' + QString::number(number).rightJustified(4, u'0') + u'-' + kind + u".txt";
    const QString text = u"From: Vamu <no-reply@localcloud.invalid>\nTo: "_s + message.to +
                         u"\nDate: "_s + date + u"\nSubject: "_s + message.subject + u"\n\n"_s +
                         message.body + u'\n';
    OwnerOnlyFile::write(path, text.toUtf8());
    // Advanced only after the write returns, so a write that throws leaves the number free.
    _lastNumber = number;
    return path;
}

}  // namespace localcloud
