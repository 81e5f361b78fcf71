// Loading of arbitrary bytes as a data file. Whatever the input, loading must end in one of two
// ways: refused with a message, leaving an empty document; or accepted as a consistent budget
// that saves and loads again to the same bytes (but for the open count). Anything else (a crash,
// a sanitizer report, a hang, a half-loaded document) is a finding.

#include "brelvodata.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "fuzz_load: %s %s\n", what, qPrintable(detail));
    std::abort();
}

bool isEmpty(const BrelvoData& doc)
{
    return doc.xManager.getCount() == 0 && doc.accountList.getCount(true) == 1 &&
           doc.accountList.getRoot().getId() == 0 && doc.accountList.getRoot().isGroup() &&
           doc.envelopeList.getCount() == 1 && doc.envelopeList.getRoot().getId() == 0 &&
           doc.templateList.size() == 0 && !doc.isModified() && doc.getOpenCount() == 0;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read", path);
    return file.readAll();
}

struct Harness
{
    Harness()
    {
        // Damaged input makes Qt warn on every run; the findings are crashes, not warnings.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        QStandardPaths::setTestModeEnabled(true);
        // Files in memory when the system offers a folder for it: every input is written once.
        const QString base = QDir(u"/dev/shm"_s).exists() ? u"/dev/shm"_s : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + u"/brelvo-fuzz-XXXXXX"_s);
        if (!dir->isValid())
            fail("no temporary folder");
        input = dir->filePath(u"input.brv"_s);
        first = dir->filePath(u"first.brv"_s);
        second = dir->filePath(u"second.brv"_s);
    }

    std::unique_ptr<QTemporaryDir> dir;
    QString input;
    QString first;
    QString second;
    BrelvoData doc{BrelvoSettings::memoryOnly()};
    BrelvoData again{BrelvoSettings::memoryOnly()};
};

Harness& harness()
{
    // Made once and kept: a document per input would spend the time on the settings store.
    static Harness* h = new Harness;
    return *h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Harness& h = harness();
    {
        QFile file(h.input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            fail("cannot write the input");
    }
    h.doc.clear();
    try {
        h.doc.load(h.input);
    } catch (const QString& message) {
        if (!isEmpty(h.doc))
            fail("refused, but the document is not empty:", message);
        return 0;
    }
    try {
        if (!h.doc.isValid())
            fail("accepted an inconsistent budget");
        h.doc.save(h.first);
        h.again.clear();
        h.again.load(h.first);
        h.again.save(h.second);
    } catch (const QString& message) {
        fail("accepted, but does not survive saving and loading:", message);
    }
    QByteArray first = readAll(h.first);
    QByteArray second = readAll(h.second);
    // Only the open count (at offset 16) may differ.
    if (first.size() != second.size() || first.size() < 20)
        fail("saved files differ in size");
    second.replace(16, 4, first.mid(16, 4));
    if (first != second)
        fail("saved files differ");
    return 0;
}

#ifdef BRELVO_LIBFUZZER
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Nearly every mutation of a compressed block only breaks the zlib stream, and the readers of
// the parts behind it would hardly be reached. Most of the time the block itself is mutated
// and compressed again; the rest of the time the file's bytes, header and stream included.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    harness();
    std::minstd_rand random(seed);
    if (size >= 20 && random() % 5 != 0) {
        const qint32 headerVersion = qFromBigEndian<qint32>(data + 12);
        const std::size_t at = 16 + (headerVersion >= 2 ? 4 : 0) + (headerVersion >= 3 ? 4 : 0);
        const std::size_t length = at + 4 <= size ? qFromBigEndian<quint32>(data + at) : 0;
        // qUncompress reserves whatever length the block declares: only plausible ones.
        const std::size_t declared =
            length >= 4 && at + 4 + length <= size ? qFromBigEndian<quint32>(data + at + 4) : 0;
        if (declared > 0 && declared <= (1u << 20) && declared <= length * 1032) {
            QByteArray block = qUncompress(data + at + 4, qsizetype(length));
            if (!block.isEmpty()) {
                const std::size_t used = std::size_t(block.size());
                block.resize(qsizetype(used * 2 + 64));
                const std::size_t mutated = LLVMFuzzerMutate(
                    reinterpret_cast<std::uint8_t*>(block.data()), used, std::size_t(block.size()));
                block.resize(qsizetype(mutated));
                const QByteArray compressed = qCompress(block);
                QByteArray out(reinterpret_cast<const char*>(data), qsizetype(at));
                out.resize(qsizetype(at + 4));
                qToBigEndian<quint32>(quint32(compressed.size()), out.data() + at);
                out += compressed;
                out += QByteArray(reinterpret_cast<const char*>(data + at + 4 + length),
                                  qsizetype(size - at - 4 - length));
                if (std::size_t(out.size()) <= maxSize) {
                    std::memcpy(data, out.constData(), std::size_t(out.size()));
                    return std::size_t(out.size());
                }
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
#endif
