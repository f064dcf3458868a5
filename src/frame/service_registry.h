#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "core/exceptions.h"

// Lookup of services and state holders by type. A publication is a value (made elsewhere,
// never released here), an owned value (made by the composition, released here), lazy (made
// by the first lookup, then shared) or eager (made when published). Owned, lazy and eager
// objects belong to the registry, as do the unpublished parts kept with `keep`: when it goes
// away it releases them, newest first, running each one's release step (closing a state
// holder) before destroying it.
class ServiceRegistry final {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    template <typename T>
    using Factory = std::function<std::unique_ptr<T>(ServiceRegistry &)>;
    template <typename T>
    using Release = std::function<void(T &)>;

    template <typename T>
    void publishValue(T *object) {
        Entry &entry = add(typeid(T));
        entry.object = object;
    }

    template <typename T>
    T &publishOwned(std::unique_ptr<T> object) {
        T &kept = keep(std::move(object));
        publishValue<T>(&kept);
        return kept;
    }

    // Keeps an object that publications build on without publishing it.
    template <typename T>
    T &keep(std::unique_ptr<T> object) {
        T *raw = object.release();
        _owned.push_back([raw] { delete raw; });
        return *raw;
    }

    template <typename T>
    void publishLazy(Factory<T> factory, Release<T> release = {}) {
        Entry &entry = add(typeid(T));
        entry.make = [this, factory = std::move(factory), release = std::move(release)](Entry &e) {
            std::unique_ptr<T> made = factory(*this);
            T *raw = made.release();
            e.object = raw;
            _owned.push_back([raw, release] {
                if (release) release(*raw);
                delete raw;
            });
        };
    }

    template <typename T>
    void publishEager(Factory<T> factory, Release<T> release = {}) {
        publishLazy<T>(std::move(factory), std::move(release));
        (void)get<T>();
    }

    // The published object, made now when it is lazy. Throws StateError when the type was
    // never published: every lookup happens inside the publications.
    template <typename T>
    [[nodiscard]] T &get() {
        T *object = find<T>();
        if (!object)
            throw StateError(u"No publication of type " + QString::fromLatin1(typeid(T).name()));
        return *object;
    }

    // The published object (made now when lazy), or null when not published. A lazy object
    // whose factory throws passes the exception on and stays unmade.
    template <typename T>
    [[nodiscard]] T *find() {
        const auto it = _entries.find(typeid(T));
        if (it == _entries.end()) return nullptr;
        Entry &entry = it->second;
        if (!entry.object && entry.make) {
            // Taken out while it runs, so that a factory that looks its own type up finds none.
            auto make = std::move(entry.make);
            entry.make = nullptr;
            try {
                make(entry);
            } catch (...) {
                // A constructor that failed is run again by the next lookup.
                entry.make = std::move(make);
                throw;
            }
        }
        return static_cast<T *>(entry.object);
    }

    // Whether a lazy publication has been made yet (values are always made).
    template <typename T>
    [[nodiscard]] bool isCreated() const {
        const auto it = _entries.find(typeid(T));
        return it != _entries.end() && it->second.object != nullptr;
    }

    [[nodiscard]] const std::vector<std::type_index> &order() const { return _order; }

private:
    struct Entry {
        void *object = nullptr;
        std::function<void(Entry &)> make;
    };

    Entry &add(const std::type_index &type);

    std::unordered_map<std::type_index, Entry> _entries;
    std::vector<std::type_index> _order;
    std::vector<std::function<void()>> _owned;
};
