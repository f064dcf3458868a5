/*
 * Builds one fully filled ListeningSession for tests to compare or alter, and teaches gtest to
 * print such sessions legibly when an assertion fails.
 */
#pragma once

#include <ostream>

#include "domain/listening_session.h"

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// ListeningSession; elsewhere failures would fall back to another printout.
inline void PrintTo(const ListeningSession &value, std::ostream *os) {
    *os << value.toString().toStdString();
}

// A complete, ready session with two sections, the second without speakers.
inline ListeningSession sampleListeningSession(const QString &id = QStringLiteral("ls-1")) {
    using namespace Qt::StringLiterals;
    ListeningSession session;
    session.id = id;
    session.targetLanguage = u"es"_s;
    session.cefrLevel = u"A2"_s;
    session.contentType = u"dialog"_s;
    session.topic = u"market"_s;
    session.title = u"En el mercado"_s;
    session.status = u"READY"_s;
    session.languageDifficulty = u"easy"_s;
    session.usageCount = 3;
    session.createdAt = u"2024-05-01T10:00:00Z"_s;
    // Unlike createdAt this carries a fraction and an offset, so both forms pass through the code
    // under test; in UTC it is 08:05:00.5.
    session.updatedAt = u"2024-05-01T10:05:00.5+02:00"_s;
    ListeningSection first;
    first.index = 0;
    first.title = u"Saludos"_s;
    first.content = u"Hola."_s;
    first.transcript = u"Ana: Hola.\nLuis: Buenos días."_s;
    first.audioKey = u"listening/ls-1/0"_s;
    first.speakers = QList<Speaker>{{u"Ana"_s, u"female"_s}, {u"Luis"_s, u"male"_s}};
    first.questions = {{u"¿Quién saluda?"_s, {u"Ana"_s, u"Luis"_s}, 0, u"Ana dice hola."_s}};
    first.wordCount = 4;
    first.sectionLevel = u"intro"_s;
    first.estimatedDurationSeconds = 20;
    first.status = u"ready"_s;
    first.audioStatus = u"READY"_s;
    first.audioRetryable = false;
    // Starts as a copy, so whatever is not changed below stays equal to the first section, such as
    // the title, the transcript and the word count of 4.
    ListeningSection second = first;
    second.index = 1;
    second.speakers.reset();
    second.audioKey.reset();
    second.audioRetryable.reset();
    second.audioErrorCode = u"E1"_s;
    second.questions.clear();
    session.sections = {first, second};
    return session;
}
