#pragma once

#include <QDataStream>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSettings;

// Where a setting is kept.
enum class BrelvoSettingsBin : qint32
{
    App = 0,     // the application's, kept in the platform settings store
    Data = 1,    // the data file's, saved inside the data file
    AppFile = 2, // the application's for the open data file: bin App under "<file stamp>.<key>"
};

// Opens the platform settings store of an organisation for the application "brelvo". Null
// means there is none: application settings are then kept in memory only.
using PlatformSettings = std::function<std::unique_ptr<QSettings>(const QString& organisation)>;

// The one settings store of the program, owned by the document. Application settings (bins App
// and AppFile) live in the platform settings store under the organisation "varrow" and the
// application "brelvo" (group "Settings": "Version" and "Bits", the whole application map);
// they are read once at construction and written there whenever they change and again at
// destruction. A store written by a newer program is neither read nor overwritten. Data-file
// settings travel in the data file with the file stamp that ties the AppFile bin to one file.
// Nothing is reported: a missing or unreadable platform store gives an empty application map.
class BrelvoSettings final : public QObject
{
    Q_OBJECT

public:
    // Takes over a store left under a former organisation name, loads the application map,
    // then starts a fresh file stamp with an empty data-file map. platform opens the platform
    // stores: the user's own by default; tests pass one in a temporary folder.
    explicit BrelvoSettings(PlatformSettings platform = userSettings());
    // Writes the application map to the platform store (unless that store is newer).
    ~BrelvoSettings() override;

    // The stored value, or defaultValue when the key is absent. Inserts nothing.
    QVariant getSetting(BrelvoSettingsBin bin, const QString& key,
                        const QVariant& defaultValue) const;
    // Stores value. A new key or a changed value sends modifiedData() for bin Data and
    // modifiedApp() otherwise (and writes the application map through to the platform store);
    // a value equal to the stored one does nothing.
    void setSetting(BrelvoSettingsBin bin, const QString& key, const QVariant& value);
    // Removes the key; sends nothing.
    void delSetting(BrelvoSettingsBin bin, const QString& key);

    // Empties the data-file map and takes a new file stamp (now, in ms since the epoch, UTC).
    // Sends nothing. Run for every new data file.
    void clearDataSettings();
    qint64 getFileStamp() const { return m_fileStamp; }

    // The settings part of the data file: version, data-file map and file stamp. load() accepts
    // any version; a part older than version 2 carries no stamp and keeps the current one. A
    // map holding values other than plain values and their containers, or damaged, is not
    // taken: the stream's status becomes ReadCorruptData and the store keeps what it had.
    void saveDataSettings(QDataStream& out) const;
    void loadDataSettings(QDataStream& in);

    // Platform store traffic. updateRoot() moves settings kept under a former organisation
    // name into the current store when that holds none; loadAppSettings() reads the application
    // map; saveAppSettings() writes it (not over a store of a newer version).
    void updateRoot() const;
    void loadAppSettings();
    void saveAppSettings() const;

    // The user's platform settings stores (QSettings with the organisation and "brelvo").
    static PlatformSettings userSettings();
    // No platform store: application settings live in memory only and are lost at the end.
    static PlatformSettings memoryOnly();

    // The "Version" this program writes; a store with a higher one is left alone.
    static constexpr int AppVersion = 2;
    static constexpr qint32 PartVersion = 2;

signals:
    // An application setting (bin App or AppFile) was added or changed.
    void modifiedApp();
    // A data-file setting was added or changed; the document marks itself modified.
    void modifiedData();

private:
    QString binKey(BrelvoSettingsBin bin, const QString& key) const;
    // The group "Settings" of the organisation's platform store; null when there is none.
    std::unique_ptr<QSettings> openGroup(const QString& organisation) const;

    PlatformSettings m_platform;

    qint64 m_fileStamp = 0;
    QMap<QString, QVariant> m_appMap;
    QMap<QString, QVariant> m_dataMap;
};
