#pragma once

#include <QPointer>
#include <functional>
#include <vector>

// The texts a view words when it is built and words again when the interface language changes.
// Keeping the view's widgets, rather than building them anew, keeps what the learner was doing
// with them (focus, hover, a running fade) and costs no more than the new texts' layout.
class Retexts {
public:
    // Words `target` now, and again at every `apply()` for as long as it lives.
    template <typename Target, typename Word>
    void bind(Target *target, Word word) {
        word(target);
        _entries.push_back(
            {QPointer<QObject>(target), [target, word = std::move(word)] { word(target); }});
    }

    // Words every living target again in the table now in force.
    void apply() {
        std::erase_if(_entries, [](const Entry &entry) { return entry.target.isNull(); });
        for (const Entry &entry : _entries) entry.word();
    }

    void clear() { _entries.clear(); }

private:
    struct Entry {
        QPointer<QObject> target;
        std::function<void()> word;
    };
    std::vector<Entry> _entries;
};
