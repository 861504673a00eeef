#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <variant>
#include <vector>

// What a load does with a key whose stored text is empty (missing, or "key=").
enum class OptionRule {
    Plain, // the member becomes false, 0, 0.0 or ""
    Keep,  // the member keeps what it holds (its initial value until the file has one)
};

// One option of a store: its index, its key in the store's group and the member holding it.
template <class Owner>
struct OptionEntry {
    using Member = std::variant<bool Owner::*, int Owner::*, double Owner::*, QString Owner::*>;
    int index;
    const char* key;
    Member member;
    OptionRule rule = OptionRule::Plain;
};

// The values a stored option may take: a number in [low, high], or for a text a list of such
// numbers separated by commas. A load that finds anything else (but an empty text, which the
// entry's rule handles) puts fallback in the member and logs it; the file stays as it is. A
// whole-number option takes whole numbers only; nan and inf are never in a limit.
struct OptionLimit {
    int index;
    double low;
    double high;
    QVariant fallback;
};

// A start-up default: written only when the file lacks the key.
struct OptionDefault {
    int index;
    QVariant value;
};

// The file side of an option store: one INI group, one mutex for the file and the members.
// Loads and saves of single options are atomic with respect to each other and to the
// accessors, because option readers and writers run on the GUI thread and on worker threads.
class OptionFile {
public:
    using Slot = std::variant<bool*, int*, double*, QString*>;

    OptionFile(const QString& iniPath, const QString& group);
    ~OptionFile();
    OptionFile(const OptionFile&) = delete;
    OptionFile& operator=(const OptionFile&) = delete;

    QString fileName() const;
    QMutex& mutex() const { return m_mutex; }

    // The keys present in the group now (takes the mutex).
    QStringList keys() const;

    // The caller holds mutex() for these.
    QVariant value(const char* key) const;
    void setValue(const char* key, const QVariant& value);
    void write(const char* key, const Slot& slot);
    void read(const char* key, const Slot& slot, OptionRule rule);
    // The key holds a non-empty text.
    bool holdsText(const char* key) const;
    // Writes pending changes to disk; logs and returns false when the file could not be written.
    bool sync();
    // Puts back what the key held before a write the file did not take (invalid: no key), so
    // that no later flush writes it behind the caller's back.
    void restore(const char* key, const QVariant& before);

    // The member conversion of OptionsIo::assign for a slot of any type.
    static void assign(const Slot& slot, const QVariant& value);
    // Puts limit's fallback in the member when the file holds a value that is no number of the
    // member's type (or list of them) within the limit.
    void keepInLimit(const char* key, const Slot& slot, const OptionLimit& limit);
    // text is a number of the slot's type (or a list of them) within the limit.
    static bool textWithinLimit(const Slot& slot, const QString& text, const OptionLimit& limit);
    // The member holds a value within limit (logged when it does not).
    bool holdsWithin(const char* key, const Slot& slot, const OptionLimit& limit) const;

private:
    QString path(const char* key) const;
    // The key is in the file with a value no conversion reads as text.
    bool holdsNoText(const char* key) const;

    mutable QMutex m_mutex;
    const QString m_path;
    // Replaced after a failed write: the toolkit keeps reporting an error once it had one. None
    // for a file refused at start (no regular file): nothing is read or written for the run.
    std::unique_ptr<QSettings> m_settings;
    const QString m_group;
};

// The store of one option class: its entry table over its members, saved and loaded by index.
template <class Owner>
class OptionStore : public OptionFile {
public:
    using Entry = OptionEntry<Owner>;

    template <std::size_t N>
    OptionStore(Owner* owner, const QString& iniPath, const QString& group, const Entry (&entries)[N])
        : OptionFile(iniPath, group)
        , m_owner(owner)
        , m_entries(entries)
        , m_count(N)
    {
    }

    // Null for an index outside the table.
    const Entry* entry(int index) const
    {
        // Tables run in index order without gaps; the search is the fall-back for one that does not.
        const std::ptrdiff_t offset = std::ptrdiff_t(index) - m_entries[0].index;
        if (offset >= 0 && std::size_t(offset) < m_count && m_entries[offset].index == index)
            return &m_entries[offset];
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_entries[i].index == index)
                return &m_entries[i];
        }
        return nullptr;
    }

    // Writes the member under its key and flushes the file; an index outside the table
    // writes nothing. False when the file could not be written: it keeps the value it had, and
    // the member takes back the value in force before (the file's value, or when the file holds
    // none, the value after the option's last load, taken save or default), so that a refused
    // change is not used for the rest of the session. A member put back to another value is
    // told to the call set by onPutBack.
    // With refuseOutsideLimits(), a value outside the option's limit is refused the same way,
    // before the file is touched: what a load would not take is never written.
    bool save(int index)
    {
        bool changed = false;
        {
            QMutexLocker locker(&mutex());
            const Entry* found = entry(index);
            if (!found)
                return sync();
            if (withinOwnLimit(*found) && saveLocked(*found))
                return true;
            const QVariant refused = current(*found);
            if (holdsText(found->key)) {
                loadLocked(*found);
            } else {
                const auto kept = m_inForce.find(found->index);
                if (kept != m_inForce.end())
                    putBack(slotOf(*found), kept->second);
                else
                    loadLocked(*found);
            }
            changed = current(*found) != refused;
        }
        // Unlocked: whoever is told reads the option again.
        if (changed && m_onPutBack)
            m_onPutBack(index);
        return false;
    }

    // What a refused save that put a member back calls, with the option's index.
    void onPutBack(std::function<void(int)> call) { m_onPutBack = std::move(call); }

    // Reads the key into the member by the entry's rule and the option's limit; an index
    // outside the table reads nothing.
    void load(int index)
    {
        QMutexLocker locker(&mutex());
        const Entry* found = entry(index);
        if (found)
            loadLocked(*found);
    }

    // Whether a load would take text as the option's value, judged as keepInLimit judges the
    // file's; an index outside the table takes nothing, one without a limit anything.
    bool takes(int index, const QString& text) const
    {
        QMutexLocker locker(&mutex());
        const Entry* found = entry(index);
        if (!found)
            return false;
        for (const OptionLimit& limit : m_limits) {
            if (limit.index == index)
                return textWithinLimit(slotOf(*found), text.trimmed(), limit);
        }
        return true;
    }

    // Takes every member as it is now (its first value, before any load) as the value in force.
    void rememberCurrentValues()
    {
        QMutexLocker locker(&mutex());
        for (std::size_t i = 0; i < m_count; ++i)
            remember(m_entries[i]);
    }

    void refuseOutsideLimits() { m_refuseOutside = true; }

    // The limit of the option, null when it has none.
    const OptionLimit* limit(int index) const
    {
        QMutexLocker locker(&mutex());
        return limitLocked(index);
    }

    // Sets the limits of options (replacing earlier ones of the same index).
    void setLimits(std::initializer_list<OptionLimit> limits)
    {
        QMutexLocker locker(&mutex());
        for (const OptionLimit& limit : limits) {
            auto same = std::find_if(m_limits.begin(), m_limits.end(),
                                     [&](const OptionLimit& l) { return l.index == limit.index; });
            if (same != m_limits.end())
                *same = limit;
            else
                m_limits.push_back(limit);
        }
    }

    // Sets and saves each default whose key the file lacks (an empty value counts as present).
    void applyDefaults(std::initializer_list<OptionDefault> defaults)
    {
        const QStringList present = keys();
        for (const OptionDefault& def : defaults) {
            const Entry* found = entry(def.index);
            if (!found || present.contains(QLatin1String(found->key)))
                continue;
            // A default the file does not take is still the one in force.
            QMutexLocker locker(&mutex());
            assign(slotOf(*found), def.value);
            remember(*found);
            saveLocked(*found);
        }
    }

    template <typename T>
    T get(const T& member) const
    {
        QMutexLocker locker(&mutex());
        return member;
    }

    // True when the value changed.
    template <typename T>
    bool put(T& member, const T& value)
    {
        QMutexLocker locker(&mutex());
        if (member == value)
            return false;
        member = value;
        return true;
    }

private:
    const OptionLimit* limitLocked(int index) const
    {
        const auto same = std::find_if(m_limits.begin(), m_limits.end(),
                                       [&](const OptionLimit& l) { return l.index == index; });
        return same != m_limits.end() ? &*same : nullptr;
    }
    bool withinOwnLimit(const Entry& found) const
    {
        const OptionLimit* own = m_refuseOutside ? limitLocked(found.index) : nullptr;
        return !own || holdsWithin(found.key, slotOf(found), *own);
    }

    // The file keeps what it had when it does not take the write.
    bool saveLocked(const Entry& found)
    {
        const QVariant before = value(found.key);
        write(found.key, slotOf(found));
        if (sync()) {
            remember(found);
            return true;
        }
        restore(found.key, before);
        return false;
    }

    void loadLocked(const Entry& found)
    {
        read(found.key, slotOf(found), found.rule);
        for (const OptionLimit& limit : m_limits) {
            if (limit.index == found.index)
                keepInLimit(found.key, slotOf(found), limit);
        }
        remember(found);
    }

    QVariant current(const Entry& found) const
    {
        return std::visit([](auto member) { return QVariant::fromValue(*member); }, slotOf(found));
    }

    void remember(const Entry& found) { m_inForce[found.index] = current(found); }

    static void putBack(const Slot& slot, const QVariant& value)
    {
        std::visit([&](auto member) { *member = value.value<std::decay_t<decltype(*member)>>(); }, slot);
    }

    Slot slotOf(const Entry& found) const
    {
        return std::visit([this](auto member) { return Slot(&(m_owner->*member)); }, found.member);
    }

    Owner* const m_owner;
    const Entry* const m_entries;
    const std::size_t m_count;
    std::vector<OptionLimit> m_limits;
    // Per index, the member's value after its last load or save that the file took.
    std::map<int, QVariant> m_inForce;
    std::function<void(int)> m_onPutBack;
    bool m_refuseOutside = false;
};
