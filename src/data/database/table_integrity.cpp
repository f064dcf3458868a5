/*
 * Adds a length limit to the not-null check and throws the collected failures as one message.
 */
#include "data/database/table_integrity.h"

TableIntegrity &TableIntegrity::limitedText(QStringView field, const ColumnValue<QString> &value,
                                            bool required, int maxLength) {
    // An unchanged count means notNull passed, so a null is not reported twice; with a limit of
    // 10, 11 code units fail.
    const qsizetype before = _failures.size();
    notNull(field, value, required);
    if (_failures.size() == before && value.value() && value.value()->size() > maxLength) {
        fail(field, u"Must at most be " + QString::number(maxLength) + u" characters long.");
    }
    return *this;
}

void TableIntegrity::throwFailure(const QString &companionText) const {
    throw InvalidDataException(u"Sorry, " + companionText +
                               u" cannot be used for that because: \n" + _failures.join(QString()));
}
