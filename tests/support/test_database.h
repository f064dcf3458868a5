#pragma once

#include <QTemporaryDir>

#include "core/documents_directory.h"
#include "data/database/app_database.h"
#include "support/fixed_current_user.h"

// What one installation keeps on disk: a documents folder of its own, removed afterwards, and
// the database of the given user in it.
struct TestDatabase {
    explicit TestDatabase(QString userId) : user(std::move(userId)) {}

    QTemporaryDir folder;
    FixedDocumentsDirectory documents{folder.path()};
    FixedCurrentUser user;
    AppDatabase database{documents, user};
};
