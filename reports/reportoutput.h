#pragma once

#include "kvformweaver.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QString>

#include <functional>

class LetterReport;
class ReportRows;
struct ReportCell;
class QWidget;

// What every listing (the report dialogs and the register listing) does alike with its rows:
// answering the form weaver on the letter form, printing and previewing through a weaver,
// copying to the clipboard and exporting a CSV file with the remembered export folder. The
// listings' own rows come from their LetterReport or ReportRows; the settings are those of
// MainWindowBase::mainWindow's document. GUI thread only.
class ReportOutput final
{
    Q_DECLARE_TR_FUNCTIONS(ReportOutput)

public:
    ReportOutput() = delete;

    // The font family of the title and footer areas: the application setting
    // "AppSettings.reportFont"; by default "Helvetica" when the font database has it, else
    // "DejaVu Sans".
    static QString reportFont();
    // The footer of a page: "Page %1, %2" with the page number and today's date.
    static QString footer(int page);

    // Connects the weaver's four requests directly to the client's slots of the same names,
    // so each request is answered before the weaver goes on.
    template <class Client>
    static void connectWeaver(KvFormWeaver& weaver, Client* client)
    {
        QObject::connect(&weaver, &KvFormWeaver::getDocInfo, client, &Client::getDocInfo,
                         Qt::DirectConnection);
        QObject::connect(&weaver, &KvFormWeaver::getPageInfo, client, &Client::getPageInfo,
                         Qt::DirectConnection);
        QObject::connect(&weaver, &KvFormWeaver::getRectInfo, client, &Client::getRectInfo,
                         Qt::DirectConnection);
        QObject::connect(&weaver, &KvFormWeaver::getTableRectInfo, client,
                         &Client::getTableRectInfo, Qt::DirectConnection);
    }

    // Prints the weaver's pages on a printer in printer resolution with the orientation: the
    // weaver offers the print dialog (parented to parent, page 1 as the current page) and prints
    // nothing when it is cancelled.
    static void print(KvFormWeaver& weaver, QPageLayout::Orientation orientation, QWidget* parent);
    // Runs the print preview over the weaver, through the Prompter.
    static void preview(KvFormWeaver& weaver, QPageLayout::Orientation orientation,
                        QWidget* parent);
    // The same over a weaver connected to the client's four answers; the client, a widget,
    // is the parent of the dialogs.
    template <class Client>
    static void print(Client* client, QPageLayout::Orientation orientation)
    {
        KvFormWeaver weaver;
        connectWeaver(weaver, client);
        print(weaver, orientation, client);
    }
    template <class Client>
    static void preview(Client* client, QPageLayout::Orientation orientation)
    {
        KvFormWeaver weaver;
        connectWeaver(weaver, client);
        preview(weaver, orientation, client);
    }

    // Runs a listing's print menu entry on its owner: 1 reportPrint, 2 reportPreview,
    // 3 reportExport, 4 reportCopy; other numbers do nothing.
    template <class Owner>
    static void runPrintMenuEntry(Owner* owner, int entry)
    {
        switch (entry) {
        case 1:
            owner->reportPrint();
            break;
        case 2:
            owner->reportPreview();
            break;
        case 3:
            owner->reportExport();
            break;
        case 4:
            owner->reportCopy();
            break;
        default:
            break;
        }
    }

    // The letter form's answers for a single-table report: every page has the form
    // ":/Forms/letter.svg"; area 1 the title (bold, centred), area 2 the table (65 rows, column
    // and row lines, a black hairline, the report's weights), area 3 the page footer
    // (right-aligned), each in the report font; any other area is left as the form draws it.
    static void letterDocInfo(KvFormWeaver::DocInfo& info, const LetterReport& report);
    static void letterPageInfo(KvFormWeaver::PageInfo& info);
    static void letterRectInfo(KvFormWeaver::RectInfo& info, const LetterReport& report);
    // Row 1 the column titles, then the report rows of the page; a row past the last report row
    // keeps the weaver's presets (no text, no fill).
    static void letterTableRectInfo(KvFormWeaver::RectInfo& info, const LetterReport& report);
    // A cell that shows something: type text, black, on light grey for a title, else white.
    static void fillCell(KvFormWeaver::RectInfo& info, const ReportCell& cell, bool title);

    // Puts the rows' clipboard text on the system clipboard, replacing its contents.
    static void copy(const ReportRows& rows);

    // The CSV export of a listing whose settings area is `area` ("AccountBalanceDialog"):
    //  1. proposes the setting "<area>.ExportFileName", by default the setting
    //     "Default.ExportDir" followed by fileName ("/accounts.csv");
    //  2. asks for a file through the Prompter (caption "Open File for Export", filter
    //     "CSV Text (*.csv)"); a cancelled dialog ends the export;
    //  3. opens the file for a safe save, so the old file stays whole until the new one is
    //     complete; a file that cannot be opened ends the export;
    //  4. calls refresh and writes the CSV text of the rows it returns (UTF-8, no byte-order
    //     mark), checking every write and the final commit;
    //  5. on success only, stores the absolute path of the file's folder under
    //     "Default.ExportDir" and "<area>.ExportFileName" (application settings).
    // True when the file was written. Nothing is shown to the user either way.
    static bool exportCsv(QWidget* parent, const QString& area, const QString& fileName,
                          const std::function<const ReportRows&()>& refresh);
};
