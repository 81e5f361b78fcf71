#pragma once

// Printing to a PDF file and reading its text back, golden files, and a recorder of the
// answers a weaver's client gives: what the tests of every printed listing use.

#include "../goldenfile.h"
#include "kvformweaver.h"
#include "prompter.h"

#include <QAbstractPrintDialog>
#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace reportfixture {

// Answers the next print dialog by printing every page into pdf (letter paper).
inline void printTo(const QString& pdf)
{
    Prompter::setDialogHandler([pdf](QDialog& dialog) {
        auto* print = qobject_cast<QPrintDialog*>(&dialog);
        if (!print)
            return int(QDialog::Rejected);
        print->setPrintRange(QAbstractPrintDialog::AllPages);
        print->printer()->setOutputFormat(QPrinter::PdfFormat);
        print->printer()->setPageSize(QPageSize(QPageSize::Letter));
        print->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
}

// The text of a PDF file as pdftotext -layout gives it, with trailing blanks dropped from
// every line; empty when the tool fails.
inline QString pdfText(const QString& pdf)
{
    QProcess tool;
    tool.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n');
    for (QString& line : lines) {
        while (line.endsWith(u' '))
            line.chop(1);
    }
    return lines.join(u'\n');
}

// Whether text equals the golden file of that name in the test's own folder "golden" (see
// goldenfile.h).
inline bool matchesGolden(const QString& name, const QString& actual, const QTemporaryDir& dir)
{
    const QString path = QStringLiteral(BRELVO_TEST_SOURCE_DIR) + u"/golden/"_s + name;
    return goldenText(path, actual, dir.path()) == actual;
}

inline QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The cells a client filled for a weaver: by page, table area, row and column, what it showed.
struct TableCell
{
    int page;
    int area;
    int row;
    int column;
    QString text;
    int flags;
    QColor fill;
    QRectF rect;
};

// Records the answers a client gives a weaver; connect it after the client so it sees each
// request as answered.
class AnswerRecorder final : public QObject
{
public:
    explicit AnswerRecorder(KvFormWeaver& weaver)
    {
        connect(&weaver, &KvFormWeaver::getRectInfo, this,
                [this](KvFormWeaver::RectInfo& info) { areas.append(info); });
        connect(&weaver, &KvFormWeaver::getTableRectInfo, this,
                [this](KvFormWeaver::RectInfo& info) {
                    if (info.type == 1)
                        cells.append({info.page, info.area, info.row, info.column, info.text,
                                      info.flags, info.fillColor, info.rect});
                    else
                        ++emptyCells;
                });
    }

    // Reads every page of the weaver, so each area and cell is asked once.
    static void readAll(KvFormWeaver& weaver)
    {
        const int pages = weaver.getPageCount();
        for (int page = 1; page <= pages; ++page)
            weaver.getPageRects(page);
    }

    QList<KvFormWeaver::RectInfo> areas;
    QList<TableCell> cells;
    int emptyCells = 0;
};

} // namespace reportfixture
