#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QObject>

#include "core/lifetime.h"
#include "core/state_cell.h"
#include "domain/language.h"

class LocalStorageService;

struct LanguageState {
    LanguageLocale locale;
    bool operator==(const LanguageState &) const = default;
};

// The interface language. Starts from the platform's language (en_US when it is not an
// interface language), then from the stored choice or, without one, the native language.
class LanguageCubit final : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kUiLanguageKey = u"uiLanguageCode";
    static constexpr QStringView kNativeLanguageKey = u"nativeLanguageCode";

    explicit LanguageCubit(LocalStorageService &storage,
                           const QLocale &platform = QLocale::system(), QObject *parent = nullptr);
    ~LanguageCubit() override { close(); }

    // The language a new holder starts in, before any stored choice is read.
    [[nodiscard]] static LanguageLocale platformInterfaceLocale(const QLocale &platform);

    [[nodiscard]] const LanguageState &state() const { return _state.get(); }
    // An unknown code changes nothing; otherwise stores the code, then publishes its locale.
    QCoro::Task<> changeLanguage(QString code);
    void close() { _state.close(); }

Q_SIGNALS:
    void stateChanged(const LanguageState &state);

private:
    QCoro::Task<> restore();
    void emitState(LanguageState next);

    LocalStorageService &_storage;
    StateCell<LanguageState> _state;
    Lifetime _lifetime;
};
