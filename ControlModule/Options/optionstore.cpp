#include "optionstore.h"

#include "optionsio.h"

#include <QDebug>

#include <cmath>

OptionFile::OptionFile(const QString& iniPath, const QString& group)
    : m_path(iniPath)
    , m_group(group)
{
    // The toolkit reads the file as it is made: a pipe in its place would block the start.
    const QString refused = OptionsIo::notSettingsFile(iniPath);
    if (refused.isEmpty())
        m_settings = std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    else
        qWarning().noquote() << QStringLiteral("settings file refused, its defaults are in force:") << iniPath << refused;
}

OptionFile::~OptionFile() = default;

QString OptionFile::fileName() const
{
    return m_settings ? m_settings->fileName() : m_path;
}

QStringList OptionFile::keys() const
{
    QMutexLocker locker(&m_mutex);
    if (!m_settings)
        return {};
    m_settings->beginGroup(m_group);
    const QStringList present = m_settings->childKeys();
    m_settings->endGroup();
    return present;
}

QString OptionFile::path(const char* key) const
{
    return m_group + QLatin1Char('/') + QLatin1String(key);
}

QVariant OptionFile::value(const char* key) const
{
    return m_settings ? m_settings->value(path(key)) : QVariant();
}

void OptionFile::setValue(const char* key, const QVariant& value)
{
    if (m_settings)
        m_settings->setValue(path(key), value);
}

void OptionFile::write(const char* key, const Slot& slot)
{
    std::visit([&](auto member) { setValue(key, QVariant::fromValue(*member)); }, slot);
}

void OptionFile::read(const char* key, const Slot& slot, OptionRule rule)
{
    // A refused file was never read: the members keep their defaults.
    if (!m_settings)
        return;
    const QVariant stored = value(key);
    if (rule == OptionRule::Keep && OptionsIo::text(stored).isEmpty())
        return;
    assign(slot, stored);
}

bool OptionFile::holdsText(const char* key) const
{
    return !OptionsIo::text(value(key)).isEmpty();
}

bool OptionFile::sync()
{
    // What took the file's place since is neither opened nor replaced: the program did not
    // write it.
    const QString refused = m_settings ? OptionsIo::notSettingsFile(m_path) : QStringLiteral("not a regular file");
    if (!refused.isEmpty()) {
        qWarning().noquote() << QStringLiteral("保存设置失败:") << m_path << refused;
        return false;
    }
    // A failed write leaves the toolkit's status at an error for good: a fresh object on the
    // same file (whose pending changes it shares) judges this write alone.
    if (m_settings->status() != QSettings::NoError)
        m_settings = std::make_unique<QSettings>(m_settings->fileName(), QSettings::IniFormat);
    return OptionsIo::sync(*m_settings);
}

void OptionFile::restore(const char* key, const QVariant& before)
{
    if (before.isValid())
        setValue(key, before);
    else if (m_settings)
        m_settings->remove(path(key));
}

void OptionFile::assign(const Slot& slot, const QVariant& value)
{
    std::visit([&](auto member) { OptionsIo::assign(*member, value); }, slot);
}

namespace {

bool withinLimit(double value, const OptionLimit& limit)
{
    return std::isfinite(value) && value >= limit.low && value <= limit.high;
}

// Every comma-separated element a number within the limit.
bool listWithinLimit(const QString& text, const OptionLimit& limit)
{
    for (const QString& element : text.split(QLatin1Char(','))) {
        bool ok = false;
        const double value = element.trimmed().toDouble(&ok);
        if (!ok || !withinLimit(value, limit))
            return false;
    }
    return true;
}

} // namespace

bool OptionFile::holdsNoText(const char* key) const
{
    // "key=" reads as an empty text; a broken "@Variant(...)" or a stored object reads as none.
    const QVariant stored = value(key);
    return m_settings && m_settings->contains(path(key)) && OptionsIo::text(stored).trimmed().isEmpty()
        && stored.type() != QVariant::String && stored.type() != QVariant::StringList;
}

bool OptionFile::textWithinLimit(const Slot& slot, const QString& text, const OptionLimit& limit)
{
    // A number must be one of the member's type: a word, an overflow or a fraction for a whole
    // number would load as 0 and reach the camera as a value it refuses.
    return std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(*member)>;
            (void)member; // only its type counts
            if constexpr (std::is_same_v<T, QString>) {
                return listWithinLimit(text, limit);
            } else if constexpr (std::is_same_v<T, bool>) {
                return true;
            } else if constexpr (std::is_same_v<T, int>) {
                bool ok = false;
                const int number = text.toInt(&ok);
                return ok && withinLimit(double(number), limit);
            } else {
                bool ok = false;
                const double number = text.toDouble(&ok);
                return ok && withinLimit(number, limit);
            }
        },
        slot);
}

void OptionFile::keepInLimit(const char* key, const Slot& slot, const OptionLimit& limit)
{
    const QString stored = OptionsIo::text(value(key)).trimmed();
    const bool noText = holdsNoText(key);
    // A missing or empty value follows the entry's rule; only what the file holds is judged.
    if (stored.isEmpty() && !noText)
        return;
    const bool inLimit = !noText && textWithinLimit(slot, stored, limit) && std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(*member)>;
            if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool>)
                return true;
            else
                return withinLimit(double(*member), limit);
        },
        slot);
    if (inLimit)
        return;
    qWarning().noquote() << QStringLiteral("设置值超出范围，使用默认值:") << m_group + QLatin1Char('/') + QLatin1String(key)
                         << (noText ? QString::fromLatin1(value(key).isValid() ? value(key).typeName() : "invalid") : stored)
                         << QStringLiteral("->") << OptionsIo::text(limit.fallback);
    assign(slot, limit.fallback);
}

bool OptionFile::holdsWithin(const char* key, const Slot& slot, const OptionLimit& limit) const
{
    const bool within = std::visit(
        [&](auto member) {
            using T = std::decay_t<decltype(*member)>;
            if constexpr (std::is_same_v<T, QString>)
                return member->trimmed().isEmpty() || listWithinLimit(*member, limit);
            else if constexpr (std::is_same_v<T, bool>)
                return true;
            else
                return withinLimit(double(*member), limit);
        },
        slot);
    if (!within)
        qWarning().noquote() << QStringLiteral("设置值超出范围，不保存:") << m_group + QLatin1Char('/') + QLatin1String(key)
                             << std::visit([](auto member) { return OptionsIo::text(QVariant::fromValue(*member)); }, slot);
    return within;
}
