#include "settings.h"

#include <QDateTime>
#include <QSettings>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

const QString appName = u"brelvo"_s;
const QString companyName1 = u"varrow"_s;
// The program has carried one former organisation name; its settings are taken over once.
const QString companyName3 = u"kvlabs"_s;
const QString groupName = u"Settings"_s;

const QString versionKey = u"Version"_s;
const QString bitsKey = u"Bits"_s;

} // namespace

BrelvoSettings::BrelvoSettings()
{
    updateRoot();
    loadAppSettings();
    clearDataSettings();
}

BrelvoSettings::~BrelvoSettings()
{
    saveAppSettings();
}

QString BrelvoSettings::binKey(BrelvoSettingsBin bin, const QString& key) const
{
    if (bin == BrelvoSettingsBin::AppFile)
        return QString::number(m_fileStamp) + u'.' + key;
    return key;
}

QVariant BrelvoSettings::getSetting(BrelvoSettingsBin bin, const QString& key,
                                    const QVariant& defaultValue) const
{
    const QMap<QString, QVariant>& map = bin == BrelvoSettingsBin::Data ? m_dataMap : m_appMap;
    const auto it = map.constFind(binKey(bin, key));
    return it == map.constEnd() ? defaultValue : it.value();
}

void BrelvoSettings::setSetting(BrelvoSettingsBin bin, const QString& key, const QVariant& value)
{
    const bool data = bin == BrelvoSettingsBin::Data;
    QMap<QString, QVariant>& map = data ? m_dataMap : m_appMap;
    const QString fullKey = binKey(bin, key);
    const auto it = map.find(fullKey);
    if (it != map.end()) {
        if (it.value() == value)
            return;
        it.value() = value;
    } else {
        map.insert(fullKey, value);
    }
    if (data) {
        emit modifiedData();
    } else {
        // Written at once so a crash or a killed process does not lose the change.
        saveAppSettings();
        emit modifiedApp();
    }
}

void BrelvoSettings::delSetting(BrelvoSettingsBin bin, const QString& key)
{
    if (bin == BrelvoSettingsBin::Data) {
        m_dataMap.remove(binKey(bin, key));
        return;
    }
    if (m_appMap.remove(binKey(bin, key)) > 0)
        saveAppSettings();
}

void BrelvoSettings::clearDataSettings()
{
    m_dataMap.clear();
    m_fileStamp = QDateTime::currentMSecsSinceEpoch();
}

void BrelvoSettings::saveDataSettings(QDataStream& out) const
{
    out << PartVersion << m_dataMap << m_fileStamp;
}

void BrelvoSettings::loadDataSettings(QDataStream& in)
{
    qint32 version = 0;
    QMap<QString, QVariant> map;
    in >> version >> map;
    m_dataMap = map;
    if (version >= 2)
        in >> m_fileStamp;
}

void BrelvoSettings::updateRoot() const
{
    QSettings current(companyName1, appName);
    current.beginGroup(groupName);
    if (current.value(versionKey).toInt() != 0)
        return;

    // Later names are newer: when several former stores hold settings, the last one wins.
    const QStringList formerNames{companyName3};
    for (const QString& former : formerNames) {
        QSettings old(former, appName);
        old.beginGroup(groupName);
        if (old.value(versionKey).toInt() == 0)
            continue;
        current.setValue(versionKey, AppVersion);
        current.setValue(bitsKey, old.value(bitsKey, 0));
        old.endGroup();
        old.clear();
    }
}

void BrelvoSettings::loadAppSettings()
{
    QSettings store(companyName1, appName);
    store.beginGroup(groupName);
    const int version = store.value(versionKey).toInt();
    if (version == 1 || version == AppVersion)
        m_appMap = store.value(bitsKey).toMap();
}

void BrelvoSettings::saveAppSettings() const
{
    QSettings store(companyName1, appName);
    store.beginGroup(groupName);
    // A newer program may have stored settings we cannot read; writing our (empty) map over
    // them would destroy them.
    if (store.value(versionKey).toInt() > AppVersion)
        return;
    store.setValue(versionKey, AppVersion);
    store.setValue(bitsKey, QVariantMap(m_appMap));
}
