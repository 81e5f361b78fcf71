// Times saving and loading the data file of a budget of a million transactions (the model
// benchmark's budget, from its generator and seed) against what the disk and zlib alone need for
// the same bytes, and measures the memory a load takes beside the budget it builds.
//
//   floor of a save: qCompress of the uncompressed block, then writing the file and flushing it
//                    to the disk (as a save does before it renames the file into place); the
//                    save itself compresses while it builds the block, so it can beat this
//   floor of a load: reading the file, then qUncompress of the block
//
// Targets: a save within 1.3 times its floor, a load within 1.5 times its floor, and the peak
// memory during a load at most twice the resident size of the budget it builds.
//
// Usage: bench_datafile [transactions] [folder]   (default 1000000, the temporary folder)

#include "benchstart.h"
#include "budgetgenerator.h"
#include "residentmemory.h"

#include "brelvodata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

using namespace bench;

namespace {

constexpr double SaveTarget = 1.3;
constexpr double LoadTarget = 1.5;
constexpr double MemoryTarget = 2.0;

// Writes a data file of the generated budget the way the program lays one out, so the
// document can load it; the settings part is an empty one.
QByteArray dataFile(const Budget& budget)
{
    QByteArray block;
    {
        QDataStream out(&block, QIODevice::WriteOnly);
        out.setVersion(BrelvoData::StreamVersion);
        out << budget.store;
        budget.envelopes.save(out);
        budget.accounts.save(out);
        out << qint32(2) << QVariantMap() << qint64(1700000000000);
        budget.templates.save(out);
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setVersion(BrelvoData::StreamVersion);
    out << BrelvoData::Magic << BrelvoData::StreamVersion << BrelvoData::FormatVersion
        << BrelvoData::HeaderVersion << qint32(1) << QDate(2005, 1, 1) << qCompress(block);
    return file;
}

void writeDurably(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || ::fsync(file.handle()) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int transactions = startBenchmark(argc, argv, DefaultTransactions);
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + u"/bench-XXXXXX"_s
                               : QDir::tempPath() + u"/bench-XXXXXX"_s);
    if (!dir.isValid()) {
        std::fprintf(stderr, "no folder for the files\n");
        return 1;
    }
    const QString generated = dir.filePath(u"generated.brv"_s);
    const QString saved = dir.filePath(u"saved.brv"_s);
    const QString floorFile = dir.filePath(u"floor.brv"_s);

    // The budget, made by the model benchmark's generator, written once as a data file.
    {
        Budget budget;
        Generator generator(budget);
        for (int i = 0; i < transactions; ++i) {
            budget.store.createXItem(generator.next());
            if (i % EntriesPerTurn == EntriesPerTurn - 1)
                QCoreApplication::processEvents();
        }
        writeDurably(generated, dataFile(budget));
    }
    const qint64 baseKiB = residentKiB();

    BrelvoData doc(BrelvoSettings::memoryOnly());
    const qint64 emptyKiB = residentKiB();
    resetPeak();
    Clock::time_point start = Clock::now();
    doc.load(generated);
    const double firstLoad = seconds(Clock::now() - start);
    const qint64 loadPeakKiB = peakResidentKiB();
    const qint64 loadedKiB = residentKiB();
    std::printf("transactions: %d in %d records; file %lld bytes\n", transactions,
                doc.xManager.getCount(), qint64(QFileInfo(generated).size()));

    // Saving: the document's save against compressing the same block and writing it.
    const Timing saveTime = timeRuns([&] { doc.save(saved); });
    const QByteArray file = [&] {
        QFile f(saved);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QByteArray block = qUncompress(file.mid(28));
    const Timing compressTime = timeRuns([&] { qCompress(block, -1); });
    const QByteArray compressed = qCompress(block, -1);
    const Timing writeTime = timeRuns([&] { writeDurably(floorFile, file); });
    const double saveFloor = compressTime.best + writeTime.best;
    std::printf("uncompressed block %lld bytes, compressed %lld bytes; the saved block is %s\n",
                qint64(block.size()), qint64(compressed.size()),
                file.mid(28) == compressed ? "qCompress's to the byte" : "NOT qCompress's");
    std::printf("floor of a save: qCompress %.3f s + write and flush %.3f s = %.3f s\n",
                compressTime.best, writeTime.best, saveFloor);
    std::printf("BrelvoData::save: %.3f s = %.2f x the floor (target %.1f x; first run %.3f s)\n",
                saveTime.best, saveTime.best / saveFloor, SaveTarget, saveTime.first);

    // Loading: the document's load against reading the file and decompressing the block.
    const Timing readTime = timeRuns([&] {
        QFile f(saved);
        f.open(QIODevice::ReadOnly);
        f.readAll();
    });
    const Timing uncompressTime = timeRuns([&] { qUncompress(compressed); });
    const double loadFloor = readTime.best + uncompressTime.best;
    const Timing loadTime = timeRuns([&] { doc.load(saved); });
    std::printf("floor of a load: read %.3f s + qUncompress %.3f s = %.3f s\n", readTime.best,
                uncompressTime.best, loadFloor);
    std::printf("BrelvoData::load: %.3f s = %.2f x the floor (target %.1f x; first load %.3f s)\n",
                loadTime.best, loadTime.best / loadFloor, LoadTarget, firstLoad);

    // Memory: what the loaded budget keeps, and the most the load held at once.
    const double budgetKiB = double(loadedKiB - emptyKiB);
    const double peakKiB = double(loadPeakKiB - emptyKiB);
    std::printf("resident memory: %lld kB before the document, %lld kB with the empty document\n",
                baseKiB, emptyKiB);
    std::printf("budget resident after the load: %.0f kB; peak during the load: %.0f kB = %.2f x "
                "the budget (target %.1f x)\n",
                budgetKiB, peakKiB, peakKiB / budgetKiB, MemoryTarget);
    return 0;
}
