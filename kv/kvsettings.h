#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

namespace Kv {

// The library's own key-value settings: an in-memory map of values loaded from and saved to
// QSettings, either an INI file or the platform store of an organisation and application
// (inside one group). Reads and writes touch only the map; nothing reaches the store until
// save(). One instance may be installed as the process-wide one, which the table view base
// uses when it is set. GUI thread only.
class Settings final
{
public:
    // A key with the default a typed read falls back on.
    template <typename T>
    class Setting
    {
    public:
        Setting(const QString& key, const T& defaultValue)
            : key(key)
            , defaultValue(defaultValue)
        {
        }
        QString key;
        T defaultValue;
    };

    // The INI file form; loads at once.
    explicit Settings(const QString& path);
    // The platform store of the organisation and application, inside group; loads at once.
    Settings(const QString& application, const QString& group, const QString& organisation);
    // Saves nothing.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Replaces the map with what the store holds. In the file form a missing file changes
    // nothing; a key inside an INI section reads as "section/key".
    void load();
    // Writes every entry of the map, in key order. Keys the store holds that the map does not
    // stay in the store.
    void save() const;

    // Stores value under key (case-sensitive), replacing any earlier one.
    void setWithKey(const QString& key, const QVariant& value);
    // The value under key, or fallback when there is none.
    QVariant getWithKey(const QString& key, const QVariant& fallback) const;

    // The value under the setting's key, or its default: a value of type T unchanged, one of
    // another type converted as QVariant converts it, and one that does not convert gives T's
    // zero value.
    template <typename T>
    T get(const Setting<T>& setting) const
    {
        QVariant value = getWithKey(setting.key, QVariant::fromValue(setting.defaultValue));
        const QMetaType type = QMetaType::fromType<T>();
        if (value.metaType() == type)
            return value.template value<T>();
        if (value.convert(type))
            return value.template value<T>();
        return T{};
    }

    // The process-wide instance, or null until setGlobal. Not owned.
    static Settings* global();
    // Installs (or, with null, removes) the process-wide instance; the caller keeps it alive
    // while it is installed.
    static void setGlobal(Settings* settings);

private:
    class I;
    std::unique_ptr<I> m_i; // owned private state
};

} // namespace Kv
