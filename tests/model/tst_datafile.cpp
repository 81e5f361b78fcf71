/*
 * Checks that budget files survive saving and loading, that older forms still load, and that
 * damaged files are refused. Most tests take bytes from DataFileWriter or a saved document, put
 * them in a file in a temporary directory, load that file into a memory-only BrelvoData and
 * compare the result. The file is a 24-byte header, a four-byte length and a block in qCompress
 * form, so offsets 16, 20, 24 and 28 recur throughout. One dump and a set of seed files live in
 * the source tree and are rewritten when an environment variable is set.
 */
#include "brelvodata.h"

#include "boundedrun.h"
#include "datafilewriter.h"
#include "documentfixture.h"
#include "inflatedevice.h"
#include "zeroblock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets QTest::addColumn and QFETCH carry a FileVersions through a QVariant in the olderFormsLoad
// table.
Q_DECLARE_METATYPE(FileVersions)

namespace {

// True when the file opened and took every byte. The file closes as the function returns, so a
// caller can load the path straight away.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Set to rewrite the committed golden dump and seed corpus from what the program writes now.
bool updating(const char* variable)
{
    // Being set is what counts, not the value: a variable set to 0 or to nothing still turns the
    // rewrite on.
    return qEnvironmentVariableIsSet(variable);
}

// Both paths start from a directory fixed at build time, so an update run writes into the source
// tree wherever the test is started.
const QString GoldenDump = QStringLiteral(BRELVO_TEST_SOURCE_DIR "/golden/fixture.hex");
const QString CorpusDir = QStringLiteral(BRELVO_TEST_SOURCE_DIR "/../fuzz/corpus");

// Sixteen bytes a line: offset, hex in two groups of eight, printable characters.
QStringList hexDump(const QByteArray& bytes)
{
    QStringList lines;
    for (qsizetype offset = 0; offset < bytes.size(); offset += 16) {
        QString hex;
        QString chars;
        for (qsizetype i = offset; i < offset + 16; ++i) {
            // The gap between the two groups is added even when the bytes have run out, so the hex
            // column is 16 * 3 + 1 = 49 characters wide on a short last line too.
            if (i == offset + 8)
                hex += u' ';
            if (i < bytes.size()) {
                const uint c = uchar(bytes.at(i));
                hex += u"%1 "_s.arg(c, 2, 16, QChar(u'0'));
                chars += (c >= 0x20 && c < 0x7f) ? QChar(char16_t(c)) : QChar(u'.');
            } else {
                // Three blanks take the place of two digits and a space, which keeps the text
                // column aligned.
                hex += u"   "_s;
            }
        }
        // The offset goes in first, then both strings in one call: a percent sign and digit among
        // the file's printable characters is therefore not taken for a placeholder.
        lines << u"%1  %2 |%3|"_s.arg(offset, 8, 16, QChar(u'0')).arg(hex, chars);
    }
    return lines;
}

// The file as a readable dump: the header fields, then the block uncompressed.
QStringList describe(const QByteArray& file)
{
    QStringList lines{u"# header"_s};
    // The 28 bytes are the 24 of the header and the four that give the compressed block's length.
    lines += hexDump(file.left(28));
    const QByteArray block = qUncompress(file.mid(28));
    lines << u"# block, uncompressed, %1 bytes"_s.arg(block.size());
    lines += hexDump(block);
    return lines;
}

// The lines that differ, as "-line n: expected" and "+line n: actual", at most a screenful.
QString difference(const QStringList& expected, const QStringList& actual)
{
    QStringList out;
    // A differing line adds two entries, so the limit of 40 shows the first 20 differences.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()) && out.size() < 40; ++i) {
        // Past the end of the shorter list value() gives an empty string, so a missing line is
        // reported against an empty one.
        const QString e = expected.value(i);
        const QString a = actual.value(i);
        if (e == a)
            continue;
        out << u"-line %1: %2"_s.arg(i + 1).arg(e) << u"+line %1: %2"_s.arg(i + 1).arg(a);
    }
    return out.join(u'\n');
}

// The state a refused load has to leave: no records or templates, each tree down to its default
// root, both next ids back at 1, and neither changes nor opens counted. The tree counts are 1
// because a root counts itself.
bool isEmptyDocument(const BrelvoData& doc)
{
    const Account& accounts = doc.accountList.getRoot();
    const Envelope& envelopes = doc.envelopeList.getRoot();
    return doc.xManager.getCount() == 0 && doc.accountList.getCount(true) == 1 &&
           accounts.getId() == 0 && accounts.isGroup() && accounts.getName() == u"Accounts"_s &&
           doc.envelopeList.getCount() == 1 && envelopes.getId() == 0 &&
           envelopes.getName() == u"Envelopes"_s && doc.templateList.size() == 0 &&
           !doc.isModified() && doc.getOpenCount() == 0 && doc.accountList.getNextId() == 1 &&
           doc.envelopeList.getNextId() == 1;
}

// The block with one part written by hand in place of the writer's.
QByteArray blockWith(const DataFileWriter& w, int part, const std::function<void(QDataStream&)>& f)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Form 12 is the Qt 4.6 layout of strings, byte arrays and variants. Fixing it keeps the bytes
    // the same whichever Qt runs the test.
    out.setVersion(12);
    const std::function<void(QDataStream&)> parts[] = {
        [&](QDataStream& s) { w.writeStore(s); },
        [&](QDataStream& s) { w.writeEnvelopePart(s); },
        [&](QDataStream& s) { w.writeAccountPart(s); },
        [&](QDataStream& s) { w.writeSettingsPart(s); },
        [&](QDataStream& s) { w.writeTemplatePart(s); },
    };
    // The parts are written in file order and only the one whose index matches is swapped, so with
    // part 3 the store, envelopes and accounts before it and the templates after it stay as the
    // writer makes them.
    for (int i = 0; i < 5; ++i)
        (i == part ? f : parts[i])(out);
    return bytes;
}

// The values index the array of writers in blockWith, so their order has to stay the order of the
// parts in the block.
enum Part
{
    Store,
    Envelopes,
    Accounts,
    Settings,
    Templates
};

// The settings part with a map of one entry whose value the caller writes as a QVariant
// stream form (type id, null flag, payload).
std::function<void(QDataStream&)> settingsWithValue(const std::function<void(QDataStream&)>& value)
{
    // The callback is captured by copy because callers pass a temporary lambda, which is gone by
    // the time the returned function runs.
    return [value](QDataStream& out) {
        // Part version 2, a map count of one and the key; the caller's value comes next and a
        // 64-bit number ends the part.
        out << qint32(2) << quint32(1) << u"Key"_s;
        value(out);
        out << qint64(1);
    };
}

// Each older form of the file the program still reads, as one seed of the fuzzing corpus.
struct VersionRow
{
    // Used twice: as the test row's tag and, with .brv added, as the seed's file name. Renaming a
    // row therefore leaves its old seed file behind in the corpus directory.
    const char* name;
    FileVersions versions;
};

// One table drives both olderFormsLoad and the seed corpus, so a form added here is tested for
// loading and expected as a file in the corpus.
QList<VersionRow> versionRows()
{
    // Each change starts from a default FileVersions, so a row differs from the current form only
    // in the fields it sets.
    const auto with = [](auto change) {
        FileVersions v;
        change(v);
        return v;
    };
    return {
        {"current", {}},
        {"header-1", with([](FileVersions& v) { v.header = 1; })},
        {"header-2", with([](FileVersions& v) { v.header = 2; })},
        {"stream-11", with([](FileVersions& v) { v.stream = 11; })},
        {"store-2", with([](FileVersions& v) { v.store = 2; })},
        {"store-3", with([](FileVersions& v) { v.store = 3; })},
        {"store-4", with([](FileVersions& v) { v.store = 4; })},
        {"store-5", with([](FileVersions& v) { v.store = 5; })},
        {"tree-records-1", with([](FileVersions& v) {
             v.accountRecord = 1;
             v.envelopeRecord = 1;
         })},
        {"settings-1", with([](FileVersions& v) { v.settingsPart = 1; })},
        {"template-records-1", with([](FileVersions& v) { v.templateRecord = 1; })},
        {"template-records-2", with([](FileVersions& v) { v.templateRecord = 2; })},
        {"template-records-3", with([](FileVersions& v) { v.templateRecord = 3; })},
        {"oldest",
         with([](FileVersions& v) { v = FileVersions{1, 12, 19, 2, 1, 1, 1, 1, 1, 1, 1}; })},
    };
}

// What a budget written in an older form reads back as: fields the form lacks take the
// defaults a reader gives them.
FileBudget asRead(FileBudget b, const FileVersions& v)
{
    // The version checks are cumulative: a template record of version 1 loses the plan flag and
    // the three plan numbers, version 2 only the numbers, and version 3 is expected to read like
    // the current one.
    if (v.accountRecord < 2) {
        std::function<void(FileAccount&)> clearUrl = [&](FileAccount& a) {
            a.url.clear();
            for (FileAccount& child : a.children)
                clearUrl(child);
        };
        clearUrl(b.accounts);
    }
    if (v.envelopeRecord < 2) {
        // Starts below the root, whose own show flags are left as they are: a load of the older
        // records does not set them.
        for (FileEnvelope& e : b.envelopes.children) {
            std::function<void(FileEnvelope&)> showAll = [&](FileEnvelope& node) {
                node.showBalance = node.showRecBalance = true;
                for (FileEnvelope& child : node.children)
                    showAll(child);
            };
            showAll(e);
        }
    }
    for (FileTemplate& t : b.templates) {
        if (v.templateRecord < 2)
            t.inPlan = false;
        if (v.templateRecord < 3) {
            t.count = t.period = 1;
            t.span = 2;
        }
    }
    return b;
}

// Free records enough for a block of more than InflateDevice::ThreadedSize bytes.
FileBudget largeBudget()
{
    // Twenty thousand records are meant to push the block over the threshold;
    // largeBlockSurvivesARoundTrip checks that they do, so lowering the number shows up there.
    FileBudget b;
    for (int i = 0; i < 20000; ++i)
        b.records.append(freeRecord());
    return b;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// Qt Test then runs once for each row. Rows share the temporary directory and reuse file names, so
// a test writes its file anew before loading it.
class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newBudgetHeader();
    void fixtureBytesArePinned();
    void resavingChangesOnlyTheOpenCount();
    void randomBudgetsSurviveARoundTrip_data();
    void randomBudgetsSurviveARoundTrip();

    void olderFormsLoad_data();
    void olderFormsLoad();
    void seedCorpusIsCurrent();
    void largeBlockSurvivesARoundTrip();

    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void largeBlockDamagedEarlyIsRefused_data();
    void largeBlockDamagedEarlyIsRefused();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void TestDataFile::initTestCase()
{
    // Sends the standard locations to test directories, so nothing here touches the settings or
    // data of the user running it. It has to come before the first document is made.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestDataFile::newBudgetHeader()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    const QString file = path(u"new.brv"_s);
    doc.save(file);
    const QByteArray bytes = readAll(file);
    // Five big-endian words; the last, at offset 16, is the open count, still 0 in a budget that
    // has never been loaded.
    QByteArray expected = QByteArray::fromHex("F736C91D 0000000C 00000013 00000003 00000000");
    expected.resize(24);
    // The creation date is stored as a Julian day in the last four header bytes: 29 February 2020,
    // for instance, is 2458909, or 00 25 85 1D.
    qToBigEndian<quint32>(quint32(QDate::currentDate().toJulianDay()), expected.data() + 20);
    QCOMPARE(bytes.left(24).toHex(' '), expected.toHex(' '));
    // Then the compressed block in QByteArray form, and nothing after it.
    QCOMPARE(qint64(qFromBigEndian<quint32>(bytes.constData() + 24)), qint64(bytes.size() - 28));
    QVERIFY(!qUncompress(bytes.mid(28)).isEmpty());

    BrelvoData back(BrelvoSettings::memoryOnly());
    back.load(file);
    // Loading counts as an opening: the file holds 0 and the document reports 1.
    QCOMPARE(back.getOpenCount(), 1);
}

void TestDataFile::fixtureBytesArePinned()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    const QByteArray bytes = fixture::pinnedFile(doc, path(u"fixture.brv"_s));
    // The block is compressed at zlib's default level, in qCompress form.
    QCOMPARE(bytes.mid(28), qCompress(qUncompress(bytes.mid(28)), -1));
    const QStringList actual = describe(bytes);
    // The rewrite comes before the read below, so an update run compares the dump with what it has
    // just written.
    if (updating("BRELVO_UPDATE_GOLDEN"))
        QVERIFY(writeAll(GoldenDump, actual.join(u'\n').toUtf8() + '\n'));
    // Skipping empty parts drops the one after the final newline, which the dump in memory does
    // not have.
    const QStringList expected =
        QString::fromUtf8(readAll(GoldenDump)).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!expected.isEmpty(), "golden dump missing; run with BRELVO_UPDATE_GOLDEN=1");
    QVERIFY2(actual == expected, qPrintable(u"\n"_s + difference(expected, actual)));
}

void TestDataFile::resavingChangesOnlyTheOpenCount()
{
    BrelvoData doc(BrelvoSettings::memoryOnly());
    const QByteArray first = fixture::pinnedFile(doc, path(u"first.brv"_s));
    BrelvoData again(BrelvoSettings::memoryOnly());
    again.load(path(u"first.brv"_s));
    again.save(path(u"second.brv"_s));
    QByteArray second = readAll(path(u"second.brv"_s));
    // The load raised the count by one and the save wrote it out, so this is the one place where
    // the two files should differ.
    QCOMPARE(qFromBigEndian<qint32>(second.constData() + 16),
             qFromBigEndian<qint32>(first.constData() + 16) + 1);
    // With the first file's count patched in, the rest must match byte for byte. Both sides are
    // four bytes, so no offset moves.
    second.replace(16, 4, first.mid(16, 4));
    QCOMPARE(second, first);
}

void TestDataFile::randomBudgetsSurviveARoundTrip_data()
{
    QTest::addColumn<quint32>("seed");
    // The seeds are fixed, so a failing row builds the same budget again on the next run.
    for (quint32 seed : {1u, 2u, 3u, 17u, 2024u, 65537u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestDataFile::randomBudgetsSurviveARoundTrip()
{
    QFETCH(quint32, seed);

    BrelvoData doc(BrelvoSettings::memoryOnly());
    fixture::buildRandom(doc, seed);
    QVERIFY(doc.isValid());
    const QString file = path(u"random.brv"_s);
    doc.save(file);
    const QByteArray first = readAll(file);

    BrelvoData back(BrelvoSettings::memoryOnly());
    back.load(file);
    // The comparison describes the first mismatch it finds as text; an empty string means the two
    // documents agree.
    QCOMPARE(fixture::compare(doc, back), QString());
    QVERIFY(back.isValid());

    back.save(path(u"random-again.brv"_s));
    QByteArray second = readAll(path(u"random-again.brv"_s));
    // The loaded document has been opened once more than the first, so the count at offset 16 is
    // evened out before the bytes are compared.
    second.replace(16, 4, first.mid(16, 4));
    QCOMPARE(second.toHex(), first.toHex());

    // Free records are handed out again in the same order.
    QCOMPARE(fixture::drainFreeXids(back.xManager), fixture::drainFreeXids(doc.xManager));
}

void TestDataFile::olderFormsLoad_data()
{
    QTest::addColumn<FileVersions>("versions");
    for (const VersionRow& row : versionRows())
        QTest::newRow(row.name) << row.versions;
}

void TestDataFile::olderFormsLoad()
{
    QFETCH(FileVersions, versions);

    const QString file = path(u"older.brv"_s);
    // The open count of 4 and the leap day are values no fresh document has, so the checks below
    // can tell a stored field from a default.
    QVERIFY(writeAll(file, DataFileWriter(smallBudget(), versions).file(4, QDate(2020, 2, 29))));
    BrelvoData doc(BrelvoSettings::memoryOnly());
    // Taken before the load: a settings part of version 1 carries no stamp, and the document is
    // then expected to keep the one it had.
    const qint64 stampBefore = doc.settings.getFileStamp();
    doc.load(file);
    QVERIFY(doc.isValid());
    // Headers from version 2 on store the count, so 4 becomes 5 on loading; a version 1 header
    // starts from 0 and gives 1. The creation date likewise needs version 3 and is otherwise
    // today.
    QCOMPARE(doc.getOpenCount(), versions.header >= 2 ? 5 : 1);
    QCOMPARE(doc.getCreated(), versions.header >= 3 ? QDate(2020, 2, 29) : QDate::currentDate());

    // The same budget, as read from the current form.
    FileBudget expected = asRead(smallBudget(), versions);
    if (versions.settingsPart < 2)
        expected.fileStamp = stampBefore;
    // The expectation goes through the loader as well, written in the current form, so the two
    // documents can be compared whole instead of field by field.
    QVERIFY(writeAll(path(u"current.brv"_s), DataFileWriter(expected).file()));
    BrelvoData reference(BrelvoSettings::memoryOnly());
    reference.load(path(u"current.brv"_s));
    QCOMPARE(fixture::compare(reference, doc), QString());
    // The small budget has a single free record, at xid 3, and every older form must give back
    // exactly that one.
    QCOMPARE(fixture::drainFreeXids(doc.xManager), QList<int>{3});
}

// Builds each seed again and compares it with the committed file, so a change in what the writer
// or the program produces shows up as an outdated corpus.
void TestDataFile::seedCorpusIsCurrent()
{
    QMap<QString, QByteArray> corpus;
    for (const VersionRow& row : versionRows())
        corpus.insert(QString::fromLatin1(row.name) + u".brv"_s,
                      DataFileWriter(smallBudget(), row.versions).file());
    BrelvoData doc(BrelvoSettings::memoryOnly());
    corpus.insert(u"fixture.brv"_s, fixture::pinnedFile(doc, path(u"seed.brv"_s)));
    fixture::buildRandom(doc, 5);
    // The stamp and, below, the creation date would differ from run to run; both are pinned so
    // that the seed's bytes can be reproduced.
    fixture::pinFileStamp(doc);
    doc.save(path(u"seed.brv"_s));
    QByteArray random = readAll(path(u"seed.brv"_s));
    // Patched in the saved bytes, at the date's offset of 20, in the same big-endian form the
    // header uses.
    qToBigEndian<quint32>(quint32(fixture::PinnedCreated.toJulianDay()), random.data() + 20);
    corpus.insert(u"random.brv"_s, random);

    if (updating("BRELVO_UPDATE_CORPUS")) {
        QDir().mkpath(CorpusDir);
        for (auto it = corpus.cbegin(); it != corpus.cend(); ++it)
            QVERIFY(writeAll(CorpusDir + u'/' + it.key(), it.value()));
    }
    for (auto it = corpus.cbegin(); it != corpus.cend(); ++it) {
        QVERIFY2(readAll(CorpusDir + u'/' + it.key()) == it.value(),
                 qPrintable(it.key() + u" is out of date; run with BRELVO_UPDATE_CORPUS=1"_s));
        BrelvoData seed(BrelvoSettings::memoryOnly());
        // Load throws on a file it refuses, so getting past this line is the check that the seed
        // is accepted.
        seed.load(CorpusDir + u'/' + it.key());
    }
}

void TestDataFile::largeBlockSurvivesARoundTrip()
{
    const DataFileWriter writer(largeBudget());
    // Guards the test itself: below this size the block would not take the threaded path that the
    // test is about.
    QVERIFY(writer.block().size() >= InflateDevice::ThreadedSize);
    const QString file = path(u"large.brv"_s);
    QVERIFY(writeAll(file, writer.file()));
    BrelvoData doc(BrelvoSettings::memoryOnly());
    doc.load(file);
    QCOMPARE(doc.xManager.getCount(), 20000);
    QVERIFY(doc.isValid());

    // Saved again, the block is the one written, compressed as qCompress does it whole.
    doc.save(path(u"large-again.brv"_s));
    const QByteArray again = readAll(path(u"large-again.brv"_s)).mid(28);
    QVERIFY(qUncompress(again) == writer.block());
    QVERIFY(again == qCompress(writer.block(), -1));

    const QList<int> free = fixture::drainFreeXids(doc.xManager);
    // The xids run from 0 to 19999 and the highest one is handed out first.
    QCOMPARE(free.size(), 20000);
    QCOMPARE(free.first(), 19999);
}

// Each row changes one thing in a sound file and keeps the lengths and counts around it
// consistent, so that the check named by the row is the one that refuses it. An empty message
// stands for the corrupt-file text, which damagedFileIsRefused completes with the path.
void TestDataFile::damagedFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: the corrupt-file message

    const FileBudget good = smallBudget();
    const DataFileWriter writer(good);
    const QByteArray block = writer.block();
    // In qCompress form the first four bytes are the uncompressed size, big-endian, and the zlib
    // stream follows. The rows below alter either of the two.
    const QByteArray compressed = qCompress(block);
    const auto row = [](const char* name, const QByteArray& bytes, const QString& message = {}) {
        QTest::newRow(name) << bytes << message;
    };
    // The change is applied to a copy, so rows do not build on each other's damage.
    const auto budgetRow = [&](const char* name, auto change, FileVersions versions = {}) {
        FileBudget b = good;
        change(b);
        row(name, DataFileWriter(b, versions).file());
    };

    // The header and the compressed block.
    row("cut after the versions", writer.file().left(16));
    // The length at offset 24 now promises ten bytes more than the file has.
    row("cut inside the block", writer.file().chopped(10));
    row("block that is no zlib stream",
        writer.fileAround(compressed.left(4) + QByteArray(200, '\x5a')));
    QByteArray longer = compressed;
    qToBigEndian<quint32>(quint32(block.size() + 100), longer.data());
    row("block shorter than it declares", writer.fileAround(longer));
    // The opposite case: the stream yields 100 bytes more than the patched size admits.
    QByteArray shorter = qCompress(block + QByteArray(100, 'x'));
    qToBigEndian<quint32>(quint32(block.size()), shorter.data());
    row("block longer than it declares", writer.fileAround(shorter));
    QByteArray huge = compressed;
    // Declares 4294967280 bytes, close to 4 GiB, in front of a small stream.
    qToBigEndian<quint32>(0xFFFFFFF0u, huge.data());
    row("block declaring more than it can hold", writer.fileAround(huge));
    row("block of four bytes", writer.fileAround(QByteArray(4, '\0')));
    // The extra byte is compressed with the block, so every length agrees and only a check that
    // the fifth part ends the block can notice it.
    row("bytes after the five parts", writer.fileAround(qCompress(block + "x")));
    // Cut before compressing: the zlib stream is whole and it is the last part that runs out of
    // data.
    row("a part cut short", writer.fileAround(qCompress(block.chopped(3))));

    // A block large enough to be inflated ahead of the reader.
    const DataFileWriter large(largeBudget());
    const QByteArray largeCompressed = qCompress(large.block());
    row("large block cut short", large.fileAround(largeCompressed.chopped(200)));
    // Every part is there, but the stream runs on past the length declared.
    QByteArray largeShorter = qCompress(large.block() + QByteArray(100, 'x'));
    qToBigEndian<quint32>(quint32(large.block().size()), largeShorter.data());
    row("large block longer than it declares", large.fileAround(largeShorter));
    QByteArray largeLonger = largeCompressed;
    // One byte more than the stream yields, so the five parts can all be read before the shortfall
    // shows.
    qToBigEndian<quint32>(quint32(large.block().size() + 1), largeLonger.data());
    row("large block shorter than it declares", large.fileAround(largeLonger));

    // The transaction store.
    budgetRow("record of kind 8", [](FileBudget& b) { b.records[0].kind = 8; });
    // Together with the row above, this tests the kind on both sides of its range.
    budgetRow("record of kind -1", [](FileBudget& b) { b.records[0].kind = -1; });
    budgetRow("split line whose split lies outside the store",
              [](FileBudget& b) { b.records[5].parent = 99; });
    budgetRow("transfer whose partner lies outside the store",
              [](FileBudget& b) { b.records[1].partner = -2; });
    // Appended at the end, so the xids and links of the records before it stay as they were. The
    // next two rows do the same.
    budgetRow("record on an account past the next id", [](FileBudget& b) {
        FileRecord r;
        r.kind = 2;
        r.account = 9;
        r.envelope = 1;
        b.records.append(r);
    });
    budgetRow("record on an envelope past the next id", [](FileBudget& b) {
        FileRecord r;
        r.kind = 2;
        r.account = 2;
        r.envelope = 4;
        b.records.append(r);
    });
    budgetRow("record on an account below -1", [](FileBudget& b) {
        FileRecord r;
        r.kind = 2;
        r.account = -5;
        r.envelope = 1;
        b.records.append(r);
    });
    // Xid 1 is in use, while the free record at xid 3 goes unlisted.
    budgetRow("free list naming a record in use",
              [](FileBudget& b) { b.freeList = QList<qint32>{1}; });
    budgetRow("free list missing a free record",
              [](FileBudget& b) { b.freeList = QList<qint32>{}; });
    // A second free record is added so that the list's length of two is right; only the repeated 3
    // gives it away.
    budgetRow("free list naming a record twice", [](FileBudget& b) {
        b.records.append(freeRecord());
        b.freeList = QList<qint32>{3, 3};
    });
    budgetRow("free list naming an xid outside the store",
              [](FileBudget& b) { b.freeList = QList<qint32>{99}; });
    // Each amount is 2 to the power 61 in size, which fits in 64 bits, and the two even cancel
    // out; the refusal rests on their size alone.
    budgetRow("amounts too large to add up", [](FileBudget& b) {
        b.records[1].amount = -(qint64(1) << 61);
        b.records[2].amount = qint64(1) << 61;
    });
    // Version 6, then a count of 2147483647 records with no record behind it.
    row("record count beyond the data",
        writer.fileAround(qCompress(blockWith(
            writer, Store, [&](QDataStream& out) { out << qint32(6) << qint32(0x7FFFFFFF); }))));
    row("free list count beyond the data",
        writer.fileAround(qCompress(blockWith(writer, Store, [&](QDataStream& out) {
            out << qint32(6) << qint32(1);
            // Zero bytes take the place of the one record, written raw so that no length goes in
            // front and the reader arrives at the free list's count.
            out.writeRawData(QByteArray(460, '\0').constData(), 460);
            out << quint32(0x7FFFFFFF);
        }))));

    // The trees.
    budgetRow("two accounts of one id", [](FileBudget& b) {
        b.accounts.children.append({5, 6, 2, u"Old"_s, {}, {}, {}});
        b.accounts.children.append({5, 0, 0, u"Older"_s, {}, {}, {}});
        // Raised above both new ids, so that the shared id 5 is the only thing wrong.
        b.accountNextId = 6;
    });
    budgetRow("two envelopes of one id", [](FileBudget& b) {
        b.envelopes.children.append({4, u"Spare"_s, 0, {}, false, false, true, true, true, {}});
        b.envelopes.children.append({4, u"Other"_s, 0, {}, false, false, true, true, true, {}});
        b.envelopeNextId = 5;
    });
    budgetRow("account next id not above every id", [](FileBudget& b) { b.accountNextId = 4; });
    budgetRow("envelope next id not above every id", [](FileBudget& b) { b.envelopeNextId = 0; });
    budgetRow("account id below 0", [](FileBudget& b) { b.accounts.children[1].id = -3; });
    budgetRow("root account that is no group", [](FileBudget& b) { b.accounts.type = 0; });
    budgetRow("root account other than 0", [](FileBudget& b) {
        b.accounts.id = 7;
        // The next id moves along with the root's id; otherwise the row would be refused for that
        // instead. The envelope row below does the same.
        b.accountNextId = 8;
    });
    budgetRow("root envelope other than 0", [](FileBudget& b) {
        b.envelopes.id = 9;
        b.envelopeNextId = 10;
    });
    budgetRow("envelopes nested deeper than any budget", [](FileBudget& b) {
        FileEnvelope deepest{300, u"E300"_s, 0, {}, false, false, true, true, true, {}};
        // Built from the inside out: envelope 300 is wrapped in 299, that in 298 and so on to 4,
        // which gives a chain of 297 levels under the root.
        for (qint32 id = 299; id >= 4; --id) {
            FileEnvelope parent{id, u"E%1"_s.arg(id), 0, {}, false, false, true, true, true, {}};
            parent.children.append(deepest);
            deepest = parent;
        }
        b.envelopes.children.append(deepest);
        b.envelopeNextId = 301;
    });
    {
        DataFileWriter w(good);
        // Both balances fit in 64 bits, but a sum over the tree would not.
        w.setEnvelopeCounters(1, {1, std::numeric_limits<qint64>::max(), 0});
        w.setEnvelopeCounters(3, {1, std::numeric_limits<qint64>::max(), 0});
        row("envelope balances too large to add up", w.file());
        DataFileWriter counts(good);
        // Two counts of 2147483647 add up to 4294967294, past the range of a 32-bit int.
        counts.setAccountCounters(3, {std::numeric_limits<qint32>::max(), 30000, 0});
        counts.setAccountCounters(4, {std::numeric_limits<qint32>::max(), 4000, 0});
        row("account counts too large to add up", counts.file());
    }
    row("envelope child count beyond the data",
        writer.fileAround(qCompress(blockWith(writer, Envelopes, [](QDataStream& out) {
            // A complete root record up to its child count, which claims 2147483647 children.
            out << qint32(2) << qint32(2) << qint32(0) << u"Envelopes"_s << qint64(0) << QString()
                << false << false << qint32(0) << qint64(0) << qint64(0) << true
                << qint32(0x7FFFFFFF);
        }))));
    row("account child count below 0",
        writer.fileAround(qCompress(blockWith(writer, Accounts, [](QDataStream& out) {
            out << qint32(2) << qint32(2) << qint32(0) << qint32(2) << u"Accounts"_s << qint32(6)
                << QString() << qint32(0) << qint64(0) << qint64(0) << qint32(-1) << QString()
                << qint32(1);
        }))));

    // The data-file settings.
    row("setting holding a list longer than the data",
        writer.fileAround(
            qCompress(blockWith(writer, Settings, settingsWithValue([](QDataStream& out) {
                                    // Type id, null flag and an element count of 2147483647, with
                                    // no elements after it.
                                    out << quint32(QMetaType::QVariantList) << qint8(0)
                                        << quint32(0x7FFFFFFF);
                                })))));
    row("setting holding a picture",
        writer.fileAround(
            qCompress(blockWith(writer, Settings, settingsWithValue([](QDataStream& out) {
                                    out << quint32(70) << qint8(0) << quint32(0) << quint32(0);
                                })))));
    row("setting of a type named in the file",
        writer.fileAround(
            qCompress(blockWith(writer, Settings, settingsWithValue([](QDataStream& out) {
                                    // The type id is followed by a type name as a byte array
                                    // instead of a plain value.
                                    out << quint32(127) << qint8(0) << QByteArray("XData");
                                })))));
    row("setting nested deeper than any value",
        writer.fileAround(qCompress(
            blockWith(writer, Settings, settingsWithValue([](QDataStream& out) {
                          // A hundred lists, each the only element of the one before, with an
                          // integer at the bottom.
                          for (int i = 0; i < 100; ++i)
                              out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(1);
                          out << quint32(QMetaType::Int) << qint8(0) << qint32(1);
                      })))));
    row("setting text of an odd byte count",
        writer.fileAround(
            qCompress(blockWith(writer, Settings, settingsWithValue([](QDataStream& out) {
                                    // A string's length is counted in bytes, two to a character,
                                    // so 3 cannot be right. Three bytes do follow, so the row is
                                    // not about missing data.
                                    out << quint32(QMetaType::QString) << qint8(0) << quint32(3)
                                        << quint8(0) << quint16(65);
                                })))));

    // The templates.
    row("template count beyond the data",
        writer.fileAround(qCompress(blockWith(
            writer, Templates, [](QDataStream& out) { out << qint32(4) << qint32(0x7FFFFFFF); }))));
    row("template count below 0",
        writer.fileAround(qCompress(blockWith(
            writer, Templates, [](QDataStream& out) { out << qint32(4) << qint32(-1); }))));
    budgetRow("template lines nested deeper than any template", [](FileBudget& b) {
        FileTemplate deepest;
        deepest.type = 5;
        deepest.envelope = 1;
        // Every pass makes the template so far the single line of a copy of itself: 20 passes give
        // 21 levels, which then hang below the first template.
        for (int level = 0; level < 20; ++level) {
            FileTemplate parent = deepest;
            parent.actLines = {deepest};
            deepest = parent;
        }
        b.templates[0].actLines.append(deepest);
    });
    budgetRow("template amounts too large to add up", [](FileBudget& b) {
        // The template and its line both hold the lowest 64-bit value, whose sum has no 64-bit
        // form.
        b.templates[0].amount = std::numeric_limits<qint64>::min();
        b.templates[0].actLines[0].amount = std::numeric_limits<qint64>::min();
    });
    row("template line count beyond the data",
        writer.fileAround(qCompress(blockWith(writer, Templates, [&](QDataStream& out) {
            // Writing a template without lines on its own puts the count at a known distance from
            // the end: its own 4 bytes and the 17 after it make 21.
            QByteArray one;
            {
                QDataStream t(&one, QIODevice::WriteOnly);
                t.setVersion(12);
                FileTemplate lone;
                lone.name = u"Lone"_s;
                writer.writeTemplate(t, lone);
            }
            // Its account-side line count stands before the other count (4 bytes), the plan
            // flag (1) and the three plan numbers (12): make it a count no data backs.
            qToBigEndian<quint32>(0x7FFFFFFFu, one.data() + one.size() - 21);
            out << qint32(4) << qint32(1);
            out.writeRawData(one.constData(), int(one.size()));
        }))));

    // Parts of versions this program does not know: their own messages.
    const auto versionRow = [&](const char* name, auto change, const QString& message) {
        // Everything else stays current, so the version alone is refused, with a message of its
        // own instead of the corrupt-file one.
        FileVersions v;
        change(v);
        row(name, DataFileWriter(good, v).file(), message);
    };
    versionRow(
        "store part of version 7", [](FileVersions& v) { v.store = 7; },
        u"Transaction version too big"_s);
    versionRow(
        "envelope part of version 3", [](FileVersions& v) { v.envelopePart = 3; },
        u"Envelope version too big"_s);
    versionRow(
        "account part of version 3", [](FileVersions& v) { v.accountPart = 3; },
        u"Account version too big"_s);
}

void TestDataFile::damagedFileIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString file = path(u"damaged.brv"_s);
    QVERIFY(writeAll(file, bytes));
    BrelvoData doc(BrelvoSettings::memoryOnly());
    // Fills the document first, so that finding it empty afterwards shows that the refused load
    // cleared it.
    fixture::build(doc);
    const QString expected =
        message.isEmpty() ? u"The file \"%1\" is corrupt."_s.arg(file) : message;
    QCOMPARE(thrownBy([&] { doc.load(file); }), expected);
    QVERIFY(isEmptyDocument(doc));
}

void TestDataFile::largeBlockDamagedEarlyIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // empty: the corrupt-file message

    // Blocks inflated on a thread, damaged where the reader gives up long before their end: the
    // thread is still inflating ahead when the load stops.
    const DataFileWriter large(largeBudget());
    const QByteArray block = large.block();
    QByteArray newer = block;
    // The block opens with the store's version as a big-endian int, so byte 3 is its lowest byte.
    newer[3] = char(7); // the store part's version
    QTest::newRow("store part of a newer version")
        << large.fileAround(qCompress(newer)) << u"Transaction version too big"_s;
    QByteArray count = block;
    // The count of 20000 is 00 00 4E 20 in the file; flipping the lowest bit of its first byte
    // makes it 01 00 4E 20, or 16797216 records.
    count[4] = char(count[4] ^ 0x01); // the record count's high byte
    QTest::newRow("record count with a byte flipped")
        << large.fileAround(qCompress(count)) << QString();
    // Cut before compressing and kept above ThreadedSize, so the stream is sound and still
    // inflated on a thread.
    QTest::newRow("block cut inside its records")
        << large.fileAround(qCompress(block.left(InflateDevice::ThreadedSize + 1))) << QString();
    // Zeros read as a store of no records, then as trees that cannot be: the reader gives up a
    // few bytes into the gibibyte.
    QTest::newRow("block of a gibibyte of zeros") << large.fileAround(zeroBlock(1024)) << QString();
}

void TestDataFile::largeBlockDamagedEarlyIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    const QString file = path(u"damaged-large.brv"_s);
    QVERIFY(writeAll(file, bytes));
    struct Outcome
    {
        QString thrown;
        bool emptied = false;
    };
    // Shared with the run by value: if the time runs out, this function returns while the load may
    // still be going, and the outcome has to outlive it.
    const auto outcome = std::make_shared<Outcome>();
    // The document is made, loaded and dropped on the run's own thread, where its parts then
    // live, so they talk to each other directly as in the program.
    const bool returned = returnsWithin(
        [outcome, file] {
            BrelvoData doc(BrelvoSettings::memoryOnly());
            fixture::build(doc);
            outcome->thrown = thrownBy([&] { doc.load(file); });
            outcome->emptied = isEmptyDocument(doc);
        },
        30s);
    // Has to come before the outcome is read, since a run that is not over may still be writing
    // it.
    QVERIFY2(returned, "the load did not return");
    const QString expected =
        message.isEmpty() ? u"The file \"%1\" is corrupt."_s.arg(file) : message;
    QCOMPARE(outcome->thrown, expected);
    QVERIFY(outcome->emptied);
}

// The tests need an application object but no display. The moc output is included below because
// the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
