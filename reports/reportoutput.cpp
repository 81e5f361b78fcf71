/*
 * Carries a report to its outputs: printer, preview window, clipboard and CSV file. For the first
 * two the weaver asks for the page count, the form, the areas and the table cells, and the letter
 * functions answer from a LetterReport. The clipboard and the CSV file take their text from
 * ReportRows instead, without a weaver.
 */
#include "reportoutput.h"

#include "mainwindowbase.h"
#include "printpreviewdialog.h"
#include "prompter.h"
#include "reportdates.h"
#include "reporttable.h"

#include <QClipboard>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

const QString LetterForm = u":/Forms/letter.svg"_s;

// With no main window the fallback is the answer and setAppSetting stores nothing, so neither
// needs one.
QVariant appSetting(const QString& key, const QVariant& fallback)
{
    const MainWindowBase* window = MainWindowBase::mainWindow;
    return window ? window->data.settings.getSetting(BrelvoSettingsBin::App, key, fallback)
                  : fallback;
}

void setAppSetting(const QString& key, const QVariant& value)
{
    if (MainWindowBase* window = MainWindowBase::mainWindow)
        window->data.settings.setSetting(BrelvoSettingsBin::App, key, value);
}

} // namespace

QString ReportOutput::reportFont()
{
    // The family lookup runs once, but the setting is read at each call, so a changed font shows
    // in the next output.
    static const QString fallback =
        QFontDatabase::hasFamily(u"Helvetica"_s) ? u"Helvetica"_s : u"DejaVu Sans"_s;
    return appSetting(u"AppSettings.reportFont"_s, fallback).toString();
}

QString ReportOutput::footer(int page)
{
    return tr("Page %1, %2").arg(page).arg(ReportDates::format(ReportDates::today()));
}

void ReportOutput::print(KvFormWeaver& weaver, QPageLayout::Orientation orientation,
                         QWidget* parent)
{
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setPageOrientation(orientation);
    // No page is on show here, so page 1 is passed where the preview passes its current page.
    weaver.print(1, printer, parent);
}

void ReportOutput::preview(KvFormWeaver& weaver, QPageLayout::Orientation orientation,
                           QWidget* parent)
{
    // The dialog holds the weaver by reference, so the weaver must outlive this call.
    PrintPreviewDialog dialog(weaver, orientation, parent);
    Prompter::exec(dialog);
}

void ReportOutput::letterDocInfo(KvFormWeaver::DocInfo& info, const LetterReport& report)
{
    info.pageCount = LetterReport::paging().pageCount(report.rowCount());
}

void ReportOutput::letterPageInfo(KvFormWeaver::PageInfo& info)
{
    info.formPath = LetterForm;
}

void ReportOutput::letterRectInfo(KvFormWeaver::RectInfo& info, const LetterReport& report)
{
    info.fontFamily = reportFont();
    info.flags = 0;
    // The cases are the letter form's areas: 1 the title, 2 the table, 3 the footer. Area 2 gets
    // only its grid here; the cell texts come from letterTableRectInfo.
    switch (info.area) {
    case 1:
        info.type = 1;
        info.text = report.title();
        info.flags = 0x44;
        break;
    case 2:
        info.type = 2;
        info.flags = 0x6000;
        info.textColor = Qt::black;
        info.fillColor = QColor();
        info.lineWidth = 0;
        info.rows = LetterReport::paging().rows;
        info.columnWidths = report.columnWeights();
        break;
    case 3:
        info.type = 1;
        info.text = footer(info.page);
        info.flags = 2;
        break;
    default:
        break;
    }
}

void ReportOutput::letterTableRectInfo(KvFormWeaver::RectInfo& info, const LetterReport& report)
{
    const int column = info.column - 1;
    // info counts columns from 1, the report from 0. A negative row index marks the title row, and
    // one at or past rowCount is a line below the data that leaves info untouched: with 3 data
    // rows, indexes 0 to 2 are filled and 3 is not.
    const int row = LetterReport::paging().rowIndex(info.page, 1, info.row);
    if (row < 0)
        fillCell(info, report.headerCell(column), true);
    else if (row < report.rowCount())
        fillCell(info, report.pageCell(row, column), false);
}

void ReportOutput::fillCell(KvFormWeaver::RectInfo& info, const ReportCell& cell, bool title)
{
    info.type = 1;
    info.text = cell.text;
    info.flags = cell.flags;
    info.textColor = Qt::black;
    info.fillColor = title ? QColor(Qt::lightGray) : QColor(Qt::white);
}

void ReportOutput::copy(const ReportRows& rows)
{
    QGuiApplication::clipboard()->setText(rows.clipboardText(), QClipboard::Clipboard);
}

bool ReportOutput::exportCsv(QWidget* parent, const QString& area, const QString& fileName,
                             const std::function<const ReportRows&()>& refresh)
{
    const QString dirKey = u"Default.ExportDir"_s;
    const QString fileKey = area + u".ExportFileName"_s;
    const QString folder = appSetting(dirKey, QString()).toString();
    // fileName brings its own leading slash, as in "/accounts.csv", so with nothing stored under
    // fileKey a folder "/data" proposes "/data/accounts.csv".
    const QString proposal = appSetting(fileKey, QString(folder + fileName)).toString();
    const QString path = Prompter::getSaveFileName(parent, tr("Open File for Export"), proposal,
                                                   tr("CSV Text (*.csv)"));
    if (path.isEmpty())
        return false;

    // A save file keeps the old file whole until the new one is complete, so a full disk or a
    // failed write never leaves a cut-off file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Called only once the file is open, so a cancelled dialog or a failed open makes no new
    // report.
    const ReportRows& rows = refresh();
    QTextStream out(&file);
    rows.writeCsv(out);
    // The stream buffers its text: a write error may show in status only after the flush, and the
    // file must hold everything before commit.
    out.flush();
    if (out.status() != QTextStream::Ok) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;

    // Reached only after a successful commit, so a failed export leaves both settings as they
    // were.
    const QString written = QFileInfo(path).absolutePath();
    setAppSetting(dirKey, written);
    setAppSetting(fileKey, written);
    return true;
}
