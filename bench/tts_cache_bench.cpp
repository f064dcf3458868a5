// What a cached `speak` costs until its player has read the first audio frame: from memory,
// and from the cache file of an earlier run (a new service instance), against a bare read of the
// same first frame. And, for reference, how long a fresh sentence takes from the request to its
// first audio frame when localcloud generates it with espeak-ng.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <chrono>
#include <memory>

#include "core/diagnostics.h"
#include "core/documents_directory.h"
#include "data/graphql/cloud_configuration.h"
#include "data/graphql/http_graphql_client.h"
#include "data/speech/amplify_speech_repository.h"
#include "localcloud/local_cloud.h"
#include "speech/backend_tts_service.h"
#include "support/await_task.h"
#include "support/ratio.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSentence = u"Guten Morgen, ich hätte gern einen Kaffee und ein Croissant."_s;
constexpr qsizetype kFrameBytes = 2 * 441;  // 10 ms of 16-bit mono at 44.1 kHz

// The first audio frame of a WAV file, read as an output device starts reading it: the header,
// the chunks up to the data, and one frame of it. Empty when the file does not read.
QByteArray firstFrameOf(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray header = file.read(12);
    if (!header.startsWith("RIFF")) return {};
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8) return {};
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("data")) return file.read(kFrameBytes);
        file.skip(size + (size % 2));
    }
    return {};
}

// Plays nothing: a request to play reads the first audio frame of the file as an output device
// would, and ends.
class BenchPlayer final : public IAudioPlayer {
public:
    QCoro::Task<> play(QUrl source) override {
        _firstFrame = firstFrameOf(source.toLocalFile());
        Q_EMIT stateChanged(AudioPlayerState::playing);
        Q_EMIT stateChanged(AudioPlayerState::completed);
        Q_EMIT playbackCompleted();
        co_return;
    }
    QCoro::Task<> stop() override { co_return; }
    void release() override {}

    [[nodiscard]] qsizetype firstFrameBytes() const { return _firstFrame.size(); }

private:
    QByteArray _firstFrame;
};

class MintingTokens final : public UserPoolTokenSource {
public:
    explicit MintingTokens(localcloud::LocalCloud &cloud) : _cloud(cloud) {}
    QCoro::Task<QString> userPoolToken() override { co_return _cloud.mintToken(u"bench-user"_s); }

private:
    localcloud::LocalCloud &_cloud;
};

// localcloud in this process, a client of it, and a documents folder with the sentence
// spoken once (so its cache file exists).
struct Stage {
    QTemporaryDir cloudDir;
    QTemporaryDir documentsDir;
    localcloud::LocalCloud cloud;
    std::unique_ptr<MintingTokens> tokens;
    QNetworkAccessManager network;
    std::unique_ptr<HttpGraphQLClient> graphql;
    std::unique_ptr<AmplifySpeechRepository> speech;
    std::unique_ptr<FixedDocumentsDirectory> documents;
    diag::ScopedCapture quiet;
    QString cachedFile;

    Stage() {
        if (!cloud.start({.port = 0, .dataDir = cloudDir.path(), .testHooks = false}))
            throw StateError(u"localcloud did not start"_s);
        tokens = std::make_unique<MintingTokens>(cloud);
        graphql = std::make_unique<HttpGraphQLClient>(
            CloudConfiguration::parse(cloud.configurationText()), &network, tokens.get());
        documents = std::make_unique<FixedDocumentsDirectory>(documentsDir.path());
        speech = std::make_unique<AmplifySpeechRepository>(*graphql);
        BackendTtsService service(*speech, *documents, std::make_unique<BenchPlayer>());
        awaitInEventLoop(service.speak(kSentence, u"de"_s));
        cachedFile = documentsDir.filePath(
            u"tts_wav_v7_"_s +
            TtsCacheKey::make(kSentence, u"de"_s, u"Kore"_s, TtsMode::defaultMode).fileStem +
            u".wav");
        if (!QFile::exists(cachedFile)) throw StateError(u"no cache file was written"_s);
    }
};

std::unique_ptr<Stage> &stageHolder() {
    static std::unique_ptr<Stage> holder;
    return holder;
}

// Made on first use, released with the application object (its network objects and the
// temporary folders go before Qt does).
Stage &stage() {
    std::unique_ptr<Stage> &holder = stageHolder();
    if (!holder) {
        holder = std::make_unique<Stage>();
        qAddPostRoutine([] { stageHolder().reset(); });
    }
    return *holder;
}

// What playing the file needs at the least: its first frame read.
void BM_BareFirstFrameRead(benchmark::State &state) {
    const QString path = stage().cachedFile;
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray frame = firstFrameOf(path);
        if (frame.size() != kFrameBytes) state.SkipWithError("no audio frame");
        bytes += frame.size();
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["fileKiB"] = static_cast<double>(QFile(path).size()) / 1024.0;
}
BENCHMARK(BM_BareFirstFrameRead);

LatencySamples fromMemoryLatencies;
LatencySamples fromDiskLatencies;

void BM_SpeakFromMemory(benchmark::State &state) {
    Stage &s = stage();
    BackendTtsService service(*s.speech, *s.documents, std::make_unique<BenchPlayer>());
    awaitInEventLoop(service.speak(kSentence, u"de"_s));
    for (auto _ : state)
        awaitTimed(fromMemoryLatencies, [&] { return service.speak(kSentence, u"de"_s); });
}
BENCHMARK(BM_SpeakFromMemory);

// Each lookup by a new instance: the memory map is empty, the file of the earlier run is
// found, read and played. Making and releasing the instance stays outside the timing.
void BM_SpeakFromDisk(benchmark::State &state) {
    Stage &s = stage();
    for (auto _ : state) {
        auto service = std::make_unique<BackendTtsService>(*s.speech, *s.documents,
                                                           std::make_unique<BenchPlayer>());
        const auto start = std::chrono::steady_clock::now();
        awaitInEventLoop(service->speak(kSentence, u"de"_s));
        const auto end = std::chrono::steady_clock::now();
        fromDiskLatencies.add(end - start);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        service.reset();
    }
}
BENCHMARK(BM_SpeakFromDisk)->UseManualTime();

// A sentence nobody asked for before: the cache-only query, the generation by espeak-ng in
// localcloud, the decoding and writing of the audio, and the first frame read for playback.
void BM_FreshSentenceToFirstFrame(benchmark::State &state) {
    Stage &s = stage();
    int sentence = 0;
    for (auto _ : state) {
        auto player = std::make_unique<BenchPlayer>();
        BenchPlayer *output = player.get();
        BackendTtsService service(*s.speech, *s.documents, std::move(player));
        const QString text = u"Satz Nummer "_s + QString::number(++sentence) +
                             u": heute lernen wir neue Wörter im Café am Bahnhof.";
        awaitInEventLoop(service.speak(text, u"de"_s));
        if (output->firstFrameBytes() != kFrameBytes) state.SkipWithError("no audio frame");
    }
}
BENCHMARK(BM_FreshSentenceToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(8);

}  // namespace

VAMU_RATIO("cached speak from memory vs first frame read", "BM_SpeakFromMemory",
           "BM_BareFirstFrameRead", 2.0);
VAMU_RATIO("cached speak from disk vs first frame read", "BM_SpeakFromDisk",
           "BM_BareFirstFrameRead", 2.0);
VAMU_LATENCY("cached speak from memory", fromMemoryLatencies, 0);
VAMU_LATENCY("cached speak from disk", fromDiskLatencies, 0);
