#pragma once

#include <QString>

// Where the application keeps its files (database, offline audio, caches).
class DocumentsDirectory {
public:
    virtual ~DocumentsDirectory() = default;
    // An absolute folder path; created on demand by the callers that write into it.
    [[nodiscard]] virtual QString path() const = 0;
};

// The platform's application data folder for this program.
class StandardDocumentsDirectory final : public DocumentsDirectory {
public:
    [[nodiscard]] QString path() const override;
};

class FixedDocumentsDirectory final : public DocumentsDirectory {
public:
    explicit FixedDocumentsDirectory(QString path) : _path(std::move(path)) {}
    [[nodiscard]] QString path() const override { return _path; }

private:
    QString _path;
};
