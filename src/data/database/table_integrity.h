#pragma once

#include <QList>
#include <QString>

#include "core/exceptions.h"
#include "data/database/column_value.h"

// A write refused by a table's integrity check before any SQL was sent.
class InvalidDataException final : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] QString toString() const override { return message(); }
};

// Collects the failures of one companion's integrity check, column by column in table
// order, and refuses the write with all of them at once.
class TableIntegrity final {
public:
    static constexpr QStringView kNotNullable =
        u"This column is not nullable and doesn't have a default value. Null fields thus can't "
        u"be inserted.";
    static constexpr QStringView kRequired = u"This value was required, but isn't present";

    explicit TableIntegrity(bool isInserting) : _isInserting(isInserting) {}

    // A nullable column: any present value passes.
    template <typename T>
    TableIntegrity &nullable(QStringView, const ColumnValue<T> &) {
        return *this;
    }
    // A NOT NULL column; `required` for those without a default.
    template <typename T>
    TableIntegrity &notNull(QStringView field, const ColumnValue<T> &value, bool required) {
        if (value.isNull()) {
            fail(field, kNotNullable.toString());
        } else if (!value.isPresent() && required && _isInserting) {
            fail(field, kRequired.toString());
        }
        return *this;
    }
    // A NOT NULL text column with a length limit in UTF-16 code units.
    TableIntegrity &limitedText(QStringView field, const ColumnValue<QString> &value, bool required,
                                int maxLength);

    // Throws InvalidDataException naming the companion when any column failed; the text is
    // composed only then.
    template <typename Companion>
    void throwIfFailed(const Companion &companion) const {
        if (!_failures.isEmpty()) throwFailure(companion.toString());
    }

private:
    [[noreturn]] void throwFailure(const QString &companionText) const;
    void fail(QStringView field, const QString &message) {
        _failures.append(u"• " + field.toString() + u": " + message + u'\n');
    }

    bool _isInserting;
    QList<QString> _failures;
};
