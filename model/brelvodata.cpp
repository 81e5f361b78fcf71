#include "brelvodata.h"

#include "deflatedevice.h"
#include "inflatedevice.h"
#include "modelerror.h"
#include "xitem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <limits>
#include <unordered_set>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Thrown inside load for any damage; load turns it into the user's message.
struct Corrupt
{
};

void check(const QDataStream& stream)
{
    if (stream.status() != QDataStream::Ok)
        throw Corrupt();
}

// Makes the folder's naming of a file just renamed into it reach the disk: until then a crash
// of the machine may leave the folder naming the old file, or neither.
bool flushFolder(const QString& file)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(file).canonicalPath());
    if (folder.isEmpty())
        return false;
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool flushed = ::fsync(handle) == 0;
    ::close(handle);
    return flushed;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

BrelvoData::BrelvoData(PlatformSettings platform)
    : settings(std::move(platform))
    , m_created(QDate::currentDate())
{
    connectMembers();
}

void BrelvoData::connectMembers()
{
    // Every change marks the document modified first.
    const auto modified = qOverload<>(&BrelvoData::setModified);
    connect(&xManager, &XManager::xItemChanged, this, modified);
    connect(&xManager, &XManager::xItemCreated, this, modified);
    connect(&xManager, &XManager::xItemDeleted, this, modified);
    connect(&envelopeList, &EnvelopeList::envelopeChanged, this, modified);
    connect(&accountList, &AccountList::accountChanged, this, modified);
    connect(&templateList, &XTemplateList::changed, this, modified);
    connect(&settings, &BrelvoSettings::modifiedData, this, modified);
    // A record reaches the envelope tree before the account tree; a deleted node reaches the
    // store before the template list.
    connect(&xManager, &XManager::xItemChanged, &envelopeList, &EnvelopeList::xItemChanged);
    connect(&xManager, &XManager::xItemCreated, &envelopeList, &EnvelopeList::xItemCreated);
    connect(&xManager, &XManager::xItemDeleted, &envelopeList, &EnvelopeList::xItemDeleted);
    connect(&envelopeList, &EnvelopeList::envelopeDeleted, &xManager, &XManager::envelopeDeleted);
    connect(&envelopeList, &EnvelopeList::envelopeDeleted, &templateList,
            &XTemplateList::envelopeDeleted);
    connect(&accountList, &AccountList::accountDeleted, &xManager, &XManager::accountDeleted);
    connect(&accountList, &AccountList::accountDeleted, &templateList,
            &XTemplateList::accountDeleted);
    connect(&xManager, &XManager::xItemChanged, &accountList, &AccountList::xItemChanged);
    connect(&xManager, &XManager::xItemCreated, &accountList, &AccountList::xItemCreated);
    connect(&xManager, &XManager::xItemDeleted, &accountList, &AccountList::xItemDeleted);
    // The store books only on the nodes of these trees.
    xManager.setTrees(accountList, envelopeList);
}

BrelvoData::~BrelvoData() = default;

void BrelvoData::setModified(bool modified)
{
    m_modified = modified;
}

void BrelvoData::setModified()
{
    m_modified = true;
}

void BrelvoData::clear()
{
    xManager.clear();
    envelopeList.clear();
    accountList.clear();
    settings.clearDataSettings();
    templateList.clear();
    m_modified = false;
    m_openCount = 0;
    m_created = QDate::currentDate();
}

// ---------------------------------------------------------------------------------------------
// Saving

QString BrelvoData::saveProblem(const QString& path)
{
    return tr("Problem saving \"%1\". Make sure it is not write protected, or that the disk is "
              "not full. You can also use the Save As option to save it someplace else.")
        .arg(QFileInfo(path).filePath());
}

void BrelvoData::save(const QString& path)
{
    const QString problem = saveProblem(path);

    // Everything is built before the file is touched: nothing that can fail here may leave a
    // file cut short. The block is compressed as it is written (the same bytes as compressing
    // it whole), so the work overlaps and the uncompressed block is never held whole.
    QByteArray compressed;
    {
        DeflateDevice block;
        block.open(QIODevice::WriteOnly);
        QDataStream out(&block);
        out.setVersion(StreamVersion);
        out << xManager;
        envelopeList.save(out);
        accountList.save(out);
        settings.saveDataSettings(out);
        templateList.save(out);
        if (out.status() != QDataStream::Ok)
            throw problem;
        compressed = block.finish();
        if (compressed.isEmpty())
            throw problem;
    }
    QByteArray file;
    {
        QDataStream out(&file, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out << Magic << StreamVersion << FormatVersion << HeaderVersion << m_openCount << m_created
            << compressed;
        if (out.status() != QDataStream::Ok)
            throw problem;
    }

    // A regular file (or a new one) is replaced in one step: the new content goes to a
    // temporary file beside it, which is renamed over the old file only once it is complete.
    // Anything else (a device, a pipe) cannot be replaced that way and is written directly.
    // Writes are unbuffered and counted: a buffered write that the disk cuts short can
    // otherwise pass for a complete one. The rename is made durable too, as the file is.
    const QFileInfo target(path);
    if (!target.exists() || target.isFile()) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            out.write(file) != file.size() || !out.commit() || !flushFolder(path))
            throw problem;
    } else {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            out.write(file) != file.size())
            throw problem;
        out.close();
        if (out.error() != QFileDevice::NoError)
            throw problem;
    }
    m_modified = false;
}

QString BrelvoData::checkpoint()
{
    // A checkpoint holds the whole budget in a folder other users can read: the file is made
    // for its owner alone, and made new, so nothing planted under the name is followed. The
    // name is joined, not substituted, so a "%" in the folder's path stays as it is.
    QString path;
    for (int attempt = 0; attempt < 4; ++attempt) {
        path = QDir::tempPath() + u'/' + QUuid::createUuid().toString() + u".brv"_s;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file.close();
            try {
                save(path);
            } catch (const QString&) {
                QFile::remove(path);
                throw;
            }
            return path;
        }
    }
    throw saveProblem(path);
}

// ---------------------------------------------------------------------------------------------
// Loading

void BrelvoData::load(const QString& path)
{
    const QString shownPath = QFileInfo(path).filePath();
    try {
        readFile(path, shownPath);
    } catch (const Corrupt&) {
        clear();
        throw tr("The file \"%1\" is corrupt.").arg(shownPath);
    }
}

void BrelvoData::readFile(const QString& path, const QString& shownPath)
{
    const QString notDataFile =
        tr("The file \"%1\" does not appear to be a Brelvo data file.").arg(shownPath);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw notDataFile;
    QDataStream in(&file);
    in.setVersion(StreamVersion);

    qint32 magic = 0;
    in >> magic;
    if (in.status() != QDataStream::Ok || magic != Magic)
        throw notDataFile;
    qint32 streamVersion = 0;
    qint32 formatVersion = 0;
    qint32 headerVersion = 0;
    in >> streamVersion >> formatVersion >> headerVersion;
    check(in);
    if (streamVersion > StreamVersion || formatVersion > FormatVersion)
        throw tr("This file was last saved with a newer version of Brelvo. Update Brelvo to the "
                 "newer version.");
    // The header is taken into the document only once the whole file has been read.
    qint32 openCount = m_openCount;
    QDate created = m_created;
    if (headerVersion >= 2)
        in >> openCount;
    if (headerVersion >= 3)
        in >> created;
    QByteArray compressed;
    in >> compressed;
    check(in);
    file.close();

    InflateDevice block(compressed);
    if (!block.open(QIODevice::ReadOnly))
        throw Corrupt();
    QDataStream parts(&block);
    parts.setVersion(streamVersion);

    // From here on the document is being replaced; any failure leaves it empty.
    try {
        xManager.load(parts, true);
        check(parts);
        envelopeList.load(parts);
        check(parts);
        accountList.load(parts);
        check(parts);
        settings.loadDataSettings(parts);
        check(parts);
        templateList.load(parts, accountList, envelopeList);
        check(parts);
        if (!block.finish())
            throw Corrupt();
        checkRecordIds();
        // Old files did not keep split totals in line with their lines. The trees now hold
        // this file's counters, so they follow the corrections as they would any change.
        try {
            xManager.updateOldSplits();
        } catch (const QString&) {
            throw Corrupt();
        }
        // Split totals brought in line may add up to more than the store can keep.
        if (xManager.getMagnitude() > XManager::MaxMagnitude)
            throw Corrupt();
        m_modified = false;
        m_openCount = openCount < std::numeric_limits<qint32>::max() ? openCount + 1 : openCount;
        m_created = created;
        bool valid = false;
        try {
            valid = isValid();
        } catch (const InvalidRecordError&) {
            // A record that fails its own test names itself.
            throw;
        } catch (const QString&) {
            // A record pointing where no record of the right kind stands is just damage.
            throw Corrupt();
        }
        if (!valid)
            throw Corrupt();
    } catch (const NewerPartError&) {
        clear();
        throw;
    } catch (const InvalidRecordError&) {
        clear();
        throw;
    } catch (const QString&) {
        clear();
        throw tr("The file \"%1\" is corrupt.").arg(shownPath);
    } catch (const Corrupt&) {
        throw;
    } catch (...) {
        // Whatever else stops the load (memory running out), nothing half read stays behind.
        clear();
        throw;
    }
}

void BrelvoData::checkRecordIds() const
{
    // An id at or above a tree's next id names no node that ever was, nor may be one day.
    const qint32 accounts = accountList.getNextId();
    const qint32 envelopes = envelopeList.getNextId();
    const int count = xManager.getCount();
    for (int xid = 0; xid < count; ++xid) {
        const XData& r = xManager.getXData(xid);
        if (r.kind == XDataType::Free)
            continue;
        if (r.account < -1 || r.account >= accounts || r.envelope < -1 || r.envelope >= envelopes)
            throw Corrupt();
    }
}

// ---------------------------------------------------------------------------------------------
// Consistency

namespace {

template <typename Node>
void gatherIds(const Node& node, std::unordered_set<qint32>& ids)
{
    ids.insert(node.getId());
    for (int row = 0; row < node.getChildCount(); ++row)
        gatherIds(*node.getChildByIndex(row), ids);
}

} // namespace

bool BrelvoData::isValid()
{
    // The store's totals over each tree: the amounts of the records in use (and not being
    // deleted) whose account, or envelope, is a node of the tree. The node ids are gathered
    // once and both totals made in one pass, so a large store is walked once.
    std::unordered_set<qint32> accountIds;
    gatherIds(accountList.getRoot(), accountIds);
    std::unordered_set<qint32> envelopeIds;
    gatherIds(envelopeList.getRoot(), envelopeIds);
    KvDecimal accountTotal;
    KvDecimal envelopeTotal;
    const int count = xManager.getCount();
    for (int xid = 0; xid < count; ++xid) {
        const XData& r = xManager.getXData(xid);
        if (r.kind == XDataType::Free || r.deleting)
            continue;
        if (accountIds.count(r.account) != 0)
            accountTotal += r.amount;
        if (envelopeIds.count(r.envelope) != 0)
            envelopeTotal += r.amount;
    }

    const KvDecimal accounts = accountList.getRoot().getBalance();
    const KvDecimal envelopes = envelopeList.getRoot().getBalance();
    if (accounts != accountTotal || envelopes != envelopeTotal || accounts != envelopes)
        return false;
    // Templates are not part of it: a template the trees no longer back is kept, and says so
    // when it is used.
    return xManager.isValid();
}
