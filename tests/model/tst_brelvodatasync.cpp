// Whether a save reaches the disk for good: the folder that names the saved file is flushed
// once the new file has taken the old one's name, and a failure to flush it fails the save.
// The test program stands in for the system's fsync to watch, and to fail, the flushes of
// folders; everything else passes through.

#include "brelvodata.h"

#include "documentfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What the stand-in saw of the flushes of folders, and whether it fails them.
struct FolderFlushes
{
    QStringList folders;        // canonical paths of the folders flushed, in order
    QList<qint64> watchedSizes; // the watched file's size at each of those flushes
    QString watched;            // a file whose size is noted at each flush of a folder
    bool fail = false;
    bool inside = false; // no recursion through what the stand-in itself calls
};

FolderFlushes flushes;

} // namespace

extern "C" int fsync(int handle)
{
    using Fsync = int (*)(int);
    static const Fsync system = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    struct stat info
    {
    };
    if (!flushes.inside && ::fstat(handle, &info) == 0 && S_ISDIR(info.st_mode)) {
        flushes.inside = true;
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
        flushes.folders
            << QFileInfo(QFile::symLinkTarget(QString::fromLatin1(link))).canonicalFilePath();
        flushes.watchedSizes << QFileInfo(flushes.watched).size();
        flushes.inside = false;
        if (flushes.fail) {
            errno = EIO;
            return -1;
        }
    }
    return system(handle);
}

class TestBrelvoDataSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void folderIsFlushedAfterTheRename();
    void failedFolderFlushFailsTheSave();

private:
    QTemporaryDir m_dir;
};

void TestBrelvoDataSync::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestBrelvoDataSync::init()
{
    flushes = FolderFlushes();
}

void TestBrelvoDataSync::folderIsFlushedAfterTheRename()
{
    const QString file = m_dir.filePath(u"budget.brv"_s);
    BrelvoData doc(BrelvoSettings::memoryOnly());
    doc.save(file);
    const qint64 emptySize = QFileInfo(file).size();
    fixture::build(doc);

    flushes.watched = file;
    doc.save(file);
    const qint64 fullSize = QFileInfo(file).size();
    QVERIFY(fullSize != emptySize);
    // The folder was flushed, and by then it named the new file.
    const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
    QVERIFY2(flushes.folders.contains(folder), qPrintable(flushes.folders.join(u", "_s)));
    QCOMPARE(flushes.watchedSizes.at(flushes.folders.lastIndexOf(folder)), fullSize);
    QVERIFY(!doc.isModified());
}

void TestBrelvoDataSync::failedFolderFlushFailsTheSave()
{
    const QString file = m_dir.filePath(u"unflushed.brv"_s);
    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::build(doc);
    flushes.fail = true;
    QCOMPARE(
        thrownBy([&] { doc.save(file); }),
        u"Problem saving \"%1\". Make sure it is not write protected, or that the disk is "
        "not full. You can also use the Save As option to save it someplace else."_s.arg(file));
    QVERIFY(doc.isModified());
}

QTEST_GUILESS_MAIN(TestBrelvoDataSync)
#include "tst_brelvodatasync.moc"
