#pragma once

// The statements of the corpus (tests/import/corpus/<format>/) and the golden dumps of the lines
// a reader gives for each (tests/import/golden/<format>/<file>.txt). BRELVO_UPDATE_GOLDEN=1
// writes the dumps anew instead of comparing.

#include "ximportitem.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

#include <vector>

namespace statementcorpus {

inline QString corpusDir(const QString& format)
{
    return QStringLiteral(BRELVO_TEST_SOURCE_DIR "/corpus/") + format;
}

// One row per statement of the format's corpus: "file" (its path) and "dayFirst" (a file named
// "dayfirst-..." holds day-first dates).
inline void addCorpusRows(const QString& format)
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("dayFirst");
    const QDir dir(corpusDir(format));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), qPrintable(dir.path()));
    for (const QString& name : names)
        QTest::newRow(qPrintable(name))
            << dir.filePath(name) << name.startsWith(QLatin1String("dayfirst-"));
}

// A line per statement line: date, check number, payee, memo and amount.
inline QString dump(const std::vector<XImportItem>& lines)
{
    QString text;
    for (const XImportItem& l : lines) {
        text +=
            QStringLiteral("%1 | %2 | %3 | %4 | %5%6\n")
                .arg(l.date.toString(Qt::ISODate), l.checkNo, l.payee, l.memo, l.amount.toString(0),
                     l.cleared ? QString() : QStringLiteral(" | not cleared"));
    }
    return text.isEmpty() ? QStringLiteral("(no lines)\n") : text;
}

// Compares the dump with the golden dump of the statement at path, line by line.
inline void compareGolden(const QString& path, const QString& actual)
{
    const QFileInfo statement(path);
    const QString golden = QStringLiteral(BRELVO_TEST_SOURCE_DIR "/golden/") +
                           statement.dir().dirName() + u'/' + statement.fileName() +
                           QStringLiteral(".txt");
    if (qEnvironmentVariableIsSet("BRELVO_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(golden).path());
        QFile out(golden);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        return;
    }
    QFile in(golden);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(golden + QStringLiteral(" is missing")));
    const QStringList expected = QString::fromUtf8(in.readAll()).split(u'\n');
    const QStringList got = actual.split(u'\n');
    for (qsizetype i = 0; i < std::max(expected.size(), got.size()); ++i) {
        const QString e = expected.value(i, QStringLiteral("(end)"));
        const QString g = got.value(i, QStringLiteral("(end)"));
        if (e != g)
            QFAIL(qPrintable(QStringLiteral("%1, line %2:\n expected: %3\n   actual: %4")
                                 .arg(golden)
                                 .arg(i + 1)
                                 .arg(e, g)));
    }
}

// Statement files at a reader's size limit. The readers take the limit as a parameter, so the
// edge cases of a file at or past it run at SmallLimit; the full limit runs in one row a reader
// where the sanitizers are off, as they read 64 MiB some forty times slower.
constexpr qint64 SmallLimit = 1024 * 1024;

inline bool fullSizeRuns()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    return true;
}

// Writes a file of exactly size bytes: lead, then pattern repeated as often as it fits, the
// rest filled with fill. Returns whether it was written whole.
inline bool writeSized(const QString& path, const QByteArray& lead, const QByteArray& pattern,
                       qint64 size, char fill)
{
    QByteArray bytes = lead + pattern.repeated((size - lead.size()) / pattern.size());
    bytes += QByteArray(size - bytes.size(), fill);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == size;
}

} // namespace statementcorpus
