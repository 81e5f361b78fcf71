#include "settings.h"

#include <QDateTime>
#include <QIODevice>
#include <QSettings>
#include <QStringList>

#include <limits>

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

BrelvoSettings::BrelvoSettings(PlatformSettings platform)
    : m_platform(std::move(platform))
{
    updateRoot();
    loadAppSettings();
    clearDataSettings();
}

BrelvoSettings::~BrelvoSettings()
{
    saveAppSettings();
}

PlatformSettings BrelvoSettings::userSettings()
{
    return [](const QString& organisation) {
        return std::make_unique<QSettings>(organisation, appName);
    };
}

PlatformSettings BrelvoSettings::memoryOnly()
{
    return [](const QString&) {
        return std::unique_ptr<QSettings>();
    };
}

std::unique_ptr<QSettings> BrelvoSettings::openGroup(const QString& organisation) const
{
    std::unique_ptr<QSettings> store = m_platform ? m_platform(organisation) : nullptr;
    if (store)
        store->beginGroup(groupName);
    return store;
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

namespace {

// Containers inside a stored value may nest this deep; the program stores plain values.
constexpr int MaxVariantDepth = 32;

bool skip(QDataStream& in, int bytes)
{
    return in.skipRawData(bytes) == bytes;
}

bool scanText(QDataStream& in)
{
    quint32 bytes = 0;
    in >> bytes;
    if (in.status() != QDataStream::Ok)
        return false;
    if (bytes == 0xFFFFFFFF) // a null text
        return true;
    return bytes % 2 == 0 && bytes <= quint32(std::numeric_limits<int>::max()) &&
           skip(in, int(bytes));
}

bool scanCount(QDataStream& in, quint32& count, int minEntryBytes)
{
    in >> count;
    return in.status() == QDataStream::Ok &&
           qint64(count) <= in.device()->bytesAvailable() / minEntryBytes;
}

bool scanValue(QDataStream& in, int depth);

bool scanMap(QDataStream& in, int depth)
{
    quint32 count = 0;
    if (!scanCount(in, count, 8))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        if (!scanText(in) || !scanValue(in, depth + 1))
            return false;
    }
    return true;
}

// Walks one stored value (QVariant) as a stream of version 7 or later holds it, without making
// anything. Only the plain value types are accepted: what the program itself stores, and the
// containers of them. Any other type (a picture, a type registered by name) is refused, and so
// are counts beyond the data left and nesting beyond MaxVariantDepth, so the real read that
// follows cannot be made to claim memory or stack the data does not back.
bool scanValue(QDataStream& in, int depth)
{
    if (depth > MaxVariantDepth)
        return false;
    quint32 type = 0;
    in >> type;
    if (in.version() >= QDataStream::Qt_4_2) {
        qint8 isNull = 0;
        in >> isNull;
    }
    if (in.status() != QDataStream::Ok)
        return false;
    const int doubleBytes = in.floatingPointPrecision() == QDataStream::DoublePrecision ? 8 : 4;
    const bool qt4 = in.version() < QDataStream::Qt_5_0;
    quint32 count = 0;
    switch (type) {
    case QMetaType::UnknownType: // older streams follow an invalid value with an empty text
        return !qt4 || scanText(in);
    case QMetaType::Bool:
        return skip(in, 1);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::QTime:
        return skip(in, 4);
    case QMetaType::QDate:
        return skip(in, qt4 ? 4 : 8);
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return skip(in, 8);
    case QMetaType::Double:
        return skip(in, doubleBytes);
    case QMetaType::QChar:
        return skip(in, 2);
    case QMetaType::QDateTime: // date, time and a time-spec byte; later forms are not walked
        return qt4 && skip(in, 9);
    case QMetaType::QString:
        return scanText(in);
    case QMetaType::QByteArray:
        in >> count;
        if (in.status() != QDataStream::Ok)
            return false;
        return count == 0xFFFFFFFF ||
               (count <= quint32(std::numeric_limits<int>::max()) && skip(in, int(count)));
    case QMetaType::QStringList:
        if (!scanCount(in, count, 4))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!scanText(in))
                return false;
        }
        return true;
    case QMetaType::QVariantList:
        if (!scanCount(in, count, 5))
            return false;
        for (quint32 i = 0; i < count; ++i) {
            if (!scanValue(in, depth + 1))
                return false;
        }
        return true;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return scanMap(in, depth);
    default:
        return false;
    }
}

// Whether the data-file map that follows in the stream may be read. The walk runs inside a
// transaction of the device, which is rolled back, so the real read starts where the walk did.
bool isPlainMap(QDataStream& in)
{
    // Device transactions do not nest: a caller already inside one cannot have the map walked.
    QIODevice* device = in.device();
    if (!device || in.status() != QDataStream::Ok || device->isTransactionStarted())
        return false;
    if (in.version() < QDataStream::Qt_4_0) {
        // Streams this old store their values in forms not walked here; only an empty map is
        // taken from them.
        device->startTransaction();
        QDataStream walk(device);
        walk.setVersion(in.version());
        quint32 count = 1;
        walk >> count;
        device->rollbackTransaction();
        return walk.status() == QDataStream::Ok && count == 0;
    }
    device->startTransaction();
    QDataStream walk(device);
    walk.setVersion(in.version());
    walk.setByteOrder(in.byteOrder());
    walk.setFloatingPointPrecision(in.floatingPointPrecision());
    const bool plain = scanMap(walk, 0) && walk.status() == QDataStream::Ok;
    device->rollbackTransaction();
    return plain;
}

} // namespace

void BrelvoSettings::loadDataSettings(QDataStream& in)
{
    qint32 version = 0;
    in >> version;
    if (!isPlainMap(in)) {
        in.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    QMap<QString, QVariant> map;
    in >> map;
    if (in.status() != QDataStream::Ok)
        return;
    m_dataMap = map;
    if (version >= 2)
        in >> m_fileStamp;
}

void BrelvoSettings::updateRoot() const
{
    const std::unique_ptr<QSettings> current = openGroup(companyName1);
    if (!current || current->value(versionKey).toInt() != 0)
        return;

    // Later names are newer: when several former stores hold settings, the last one wins.
    const QStringList formerNames{companyName3};
    for (const QString& former : formerNames) {
        const std::unique_ptr<QSettings> old = openGroup(former);
        if (!old || old->value(versionKey).toInt() == 0)
            continue;
        current->setValue(versionKey, AppVersion);
        current->setValue(bitsKey, old->value(bitsKey, 0));
        old->endGroup();
        old->clear();
    }
}

void BrelvoSettings::loadAppSettings()
{
    const std::unique_ptr<QSettings> store = openGroup(companyName1);
    if (!store)
        return;
    const int version = store->value(versionKey).toInt();
    if (version == 1 || version == AppVersion)
        m_appMap = store->value(bitsKey).toMap();
}

void BrelvoSettings::saveAppSettings() const
{
    const std::unique_ptr<QSettings> store = openGroup(companyName1);
    // A newer program may have stored settings we cannot read; writing our (empty) map over
    // them would destroy them.
    if (!store || store->value(versionKey).toInt() > AppVersion)
        return;
    store->setValue(versionKey, AppVersion);
    store->setValue(bitsKey, QVariantMap(m_appMap));
}
