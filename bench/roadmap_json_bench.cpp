// Reading and writing a 200-step roadmap with satellites, against a bare QJsonDocument parse
// and serialise of the same text.
#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "domain/roadmap.h"
#include "support/ratio.h"

namespace {

// Builds one synthetic roadmap, turns it into JSON text once and feeds that text to each
// benchmark, so the domain conversion and plain Qt JSON work are timed on identical input. The
// combined, read-only and write-only loops each have a bare counterpart, and the ratios at the end
// pair them by name. The content depends only on loop indexes and fixed dates, so it does not vary
// between runs.
QByteArray roadmapText() {
    Roadmap roadmap;
    roadmap.id = QStringLiteral("rm-bench");
    roadmap.userId = QStringLiteral("user-bench");
    roadmap.targetLanguage = QStringLiteral("es");
    roadmap.cefrLevel = QStringLiteral("B1");
    roadmap.createdAt = DateTime::utc(2024, 1, 1, 8);
    for (int i = 0; i < 200; ++i) {
        RoadmapStep step;
        step.title = QStringLiteral("Step %1: ordering at a busy market").arg(i);
        step.description =
            QStringLiteral("Practise asking for prices, quantities and recommendations.");
        step.scenarioContext =
            QStringLiteral("A market stall on a Saturday morning, step %1").arg(i);
        // Steps 0 to 59 are completed and get a completion time below; the other 140 stay pending
        // without one, so both kinds are read and written.
        step.status = i < 60 ? QStringLiteral("completed") : QStringLiteral("pending");
        step.accuracy = 80 + i % 20;
        // The remainder is divided by 10.0 as a double, so step 7 gives 0.5 + 2 / 10.0 = 0.7 and
        // the values cycle from 0.5 to 0.9.
        step.fluencyReadiness = 0.5 + i % 5 / 10.0;
        step.generatedContentId = QStringLiteral("scenario-%1").arg(i);
        // The remainder keeps the day between 1 and 28, valid in any February: step 59 lands on
        // day 4, minute 59.
        if (i < 60) step.completedAt = DateTime::utc(2024, 2, 1 + i % 28, 10, i % 60);
        QList<RoadmapSatelliteStep> satellites;
        for (const char *type : {"listening", "reading", "tutor_bot"}) {
            RoadmapSatelliteStep satellite;
            satellite.type = QString::fromLatin1(type);
            satellite.title = QStringLiteral("Extra practice");
            satellite.context = QStringLiteral("Follow-up on step %1").arg(i);
            satellite.isMandatory = satellite.type != u"tutor_bot";
            satellite.score = i % 100;
            satellites.append(satellite);
        }
        step.satelliteSteps = satellites;
        roadmap.steps.append(step);
    }
    return roadmap.toJson().toJsonText();
}

const QByteArray &text() {
    // Initialised on the first call and kept until exit, so the returned reference stays valid
    // across benchmarks.
    static const QByteArray value = roadmapText();
    return value;
}

void BM_RoadmapReadWrite(benchmark::State &state) {
    for (auto _ : state) {
        const Roadmap roadmap = Roadmap::fromJson(QJsonDocument::fromJson(text()).object());
        QByteArray out = roadmap.toJson().toJsonText();
        benchmark::DoNotOptimize(out);
    }
}

void BM_RoadmapRead(benchmark::State &state) {
    for (auto _ : state) {
        Roadmap roadmap = Roadmap::fromJson(QJsonDocument::fromJson(text()).object());
        benchmark::DoNotOptimize(roadmap);
    }
}

void BM_RoadmapWrite(benchmark::State &state) {
    // Read once before the loop, so only building the JSON and its text is timed.
    const Roadmap roadmap = Roadmap::fromJson(QJsonDocument::fromJson(text()).object());
    for (auto _ : state) {
        QByteArray out = roadmap.toJson().toJsonText();
        benchmark::DoNotOptimize(out);
    }
}

void BM_BareParseSerialise(benchmark::State &state) {
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(text());
        // Compact leaves out indentation and line breaks, so the baseline spends no time on them.
        QByteArray out = document.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out);
    }
}

void BM_BareParse(benchmark::State &state) {
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(text());
        benchmark::DoNotOptimize(document);
    }
}

void BM_BareSerialise(benchmark::State &state) {
    const QJsonDocument document = QJsonDocument::fromJson(text());
    for (auto _ : state) {
        QByteArray out = document.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out);
    }
}

}  // namespace

BENCHMARK(BM_RoadmapReadWrite);
BENCHMARK(BM_RoadmapRead);
BENCHMARK(BM_RoadmapWrite);
BENCHMARK(BM_BareParseSerialise);
BENCHMARK(BM_BareParse);
BENCHMARK(BM_BareSerialise);

// Benchmarks are named here by string, so renaming a function means changing its string too.
VAMU_RATIO("roadmap read + write (200 steps)", "BM_RoadmapReadWrite", "BM_BareParseSerialise", 3.0);
VAMU_RATIO("roadmap read", "BM_RoadmapRead", "BM_BareParse", 3.0);
VAMU_RATIO("roadmap write", "BM_RoadmapWrite", "BM_BareSerialise", 3.0);
