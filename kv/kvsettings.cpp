/*
 * Keeps settings in a map and copies them from and to QSettings on request. Both constructors
 * record where the store is and load at once; after that the getter and setter touch only the map,
 * and save() writes it back. Each load or save opens its own QSettings through open() and closes
 * it on return, so the map is the one copy kept between calls.
 */
#include "kvsettings.h"

#include <QFileInfo>
#include <QMap>
#include <QSettings>

namespace Kv {

class Settings::I
{
public:
    // Opens the store this object reads and writes, with its group entered.
    std::unique_ptr<QSettings> open() const
    {
        // A non-empty path decides the form. The INI file is opened without a group, so the map
        // holds its keys as they stand.
        if (!filePath.isEmpty())
            return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
        auto store = std::make_unique<QSettings>(organisation, application);
        store->beginGroup(group);
        return store;
    }

    void load()
    {
        // Leaving before the clear keeps the values already in memory when the file does not
        // exist.
        if (!filePath.isEmpty() && !QFileInfo::exists(filePath))
            return;
        const std::unique_ptr<QSettings> store = open();
        values.clear();
        const QStringList keys = store->allKeys();
        for (const QString& key : keys)
            values.insert(key, store->value(key));
    }

    void save() const
    {
        const std::unique_ptr<QSettings> store = open();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            store->setValue(it.key(), it.value());
        // setValue() may hold changes back; sync() writes them out before save() returns.
        store->sync();
    }

    static Settings* global() { return s_global; }
    static void setGlobal(Settings* settings) { s_global = settings; }

    QString application;
    QString group;
    QString organisation;
    QString filePath; // empty for the organisation form
    QMap<QString, QVariant> values;

private:
    static Settings* s_global; // not owned
};

Settings* Settings::I::s_global = nullptr;

Settings::Settings(const QString& path)
    : m_i(std::make_unique<I>())
{
    m_i->filePath = path;
    m_i->load();
}

Settings::Settings(const QString& application, const QString& group, const QString& organisation)
    : m_i(std::make_unique<I>())
{
    m_i->application = application;
    m_i->group = group;
    m_i->organisation = organisation;
    m_i->load();
}

Settings::~Settings() = default;

void Settings::load()
{
    m_i->load();
}

void Settings::save() const
{
    m_i->save();
}

void Settings::setWithKey(const QString& key, const QVariant& value)
{
    m_i->values.insert(key, value);
}

QVariant Settings::getWithKey(const QString& key, const QVariant& fallback) const
{
    return m_i->values.value(key, fallback);
}

Settings* Settings::global()
{
    return I::global();
}

void Settings::setGlobal(Settings* settings)
{
    I::setGlobal(settings);
}

} // namespace Kv
