/*
 * Takes a bank file from its path to records in the open data file, and tells the user how it
 * went. import checks that there is a window, an account and a known file type, asks for the
 * options, has the reader of the suffix turn the file into lines, and hands these to XImportRun
 * inside one batch. Message boxes come after the batch, and the file is deleted last, if at all. A
 * replacement runner and a pinned date, both kept for the life of the process, can stand in for
 * the whole import and for the current date.
 */
#include "ximport.h"

#include "maintabview.h"
#include "mainwindowbase.h"
#include "messageboxdialog.h"
#include "prompter.h"
#include "xcsvreader.h"
#include "ximportdialog.h"
#include "ximportrun.h"
#include "xofxreader.h"
#include "xqifreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Returned by reference so that setRunner can swap the stored function. It starts out empty, which
// means the normal import runs.
XImport::Runner& runner()
{
    static XImport::Runner r;
    return r;
}

// Starts as an invalid date, which import takes as "use the system's date".
QDate& pinnedToday()
{
    static QDate today;
    return today;
}

// The functions here belong to no class with a tr of its own, so the translation context is named
// by hand.
QString tr(const char* text)
{
    return QCoreApplication::translate("XImport", text);
}

// The statement's lines, read with the reader of its suffix, and what it left out.
std::vector<XImportItem> readStatement(const QString& path, const QString& suffix,
                                       const XImportOptions& options, const QDate& today,
                                       XLeftOut& leftOut)
{
    if (suffix == "csv"_L1)
        return XCSVReader().parse(path, options.reverseDates, today, &leftOut);
    if (suffix == "qif"_L1)
        return XQIFReader::parse(path, options.reverseDates, today, &leftOut);
    // import lets only four suffixes through, so what remains here is "ofx" or "qfx". This reader
    // gets no day order, which is why leftOutText must not advise changing that option for such
    // files.
    return XOFXReader::parse(path, today, &leftOut);
}

QString lineCount(int count)
{
    return count == 1 ? tr("1 line") : tr("%1 lines").arg(count);
}

// What the reader left out of the file and why, for the message that ends the import; empty
// when it left out nothing. dayOption: the reader follows "Use dd/mm/yyyy Date Format".
QString leftOutText(const XLeftOut& leftOut, const QString& file, bool dayOption, bool dayFirst)
{
    // The empty text doubles as the sign that no message is needed; import tests for it before
    // showing a box.
    if (leftOut.total() == 0)
        return {};
    QStringList reasons;
    // The advice names the opposite of the order just used: a date such as 25/03/2024 read month
    // first has no month 25, so the user is told to tick the option.
    if (leftOut.dates > 0) {
        const QString count = lineCount(leftOut.dates);
        if (!dayOption)
            reasons << tr("%1 without a date that could be read.").arg(count);
        else if (dayFirst)
            reasons << tr("%1 without a date that reads as day/month/year. If the file writes "
                          "the month first, untick \"Use dd/mm/yyyy Date Format\" on the "
                          "Advanced tab and import the file again.")
                           .arg(count);
        else
            reasons << tr("%1 without a date that reads as month/day/year. If the file writes "
                          "the day first, tick \"Use dd/mm/yyyy Date Format\" on the Advanced "
                          "tab and import the file again.")
                           .arg(count);
    }
    if (leftOut.amounts > 0)
        reasons << tr("%1 with an amount that could not be read.").arg(lineCount(leftOut.amounts));
    if (leftOut.noAmount > 0)
        reasons << tr("%1 without an amount.").arg(lineCount(leftOut.noAmount));
    if (leftOut.investment > 0)
        reasons << tr("%1 that are investment records (buys, sales, dividends), not bank lines.")
                       .arg(lineCount(leftOut.investment));
    if (leftOut.noAmountColumn > 0)
        reasons << tr("%1, because the file has no column of amounts (a balance, a card number "
                      "or an account number is never taken as the amount).")
                       .arg(lineCount(leftOut.noAmountColumn));
    // Number and path are filled in by one call, so a "%1" or "%2" within the path is left as it
    // is.
    const QString intro = leftOut.total() == 1
                              ? tr("1 line of the file \"%1\" was left out:").arg(file)
                              : tr("%1 lines of the file \"%2\" were left out:")
                                    .arg(QString::number(leftOut.total()), file);
    return intro % u"\n\n- "_s % reasons.join(u"\n- "_s);
}

} // namespace

void XImport::import(const QString& path)
{
    // A runner replaces everything below, checks included, and gets the path as passed, even when
    // it is empty.
    if (const Runner& r = runner()) {
        r(path);
        return;
    }
    MainWindowBase* window = MainWindowBase::mainWindow;
    if (!window) {
        qWarning("Bank-file import without a main window: %s", qUtf8Printable(path));
        return;
    }
    BrelvoData& data = window->data;
    constexpr auto App = BrelvoSettingsBin::App;
    const QString problem = tr("Problem Importing File");

    if (data.accountList.getCount(false) == 0) {
        Prompter::warning(window, problem,
                          tr("You cannot import transactions into a Brelvo data file with no "
                             "Accounts. Open a file that contains Accounts, or add at least one "
                             "Account to this file and import the file again."));
        return;
    }

    QString file = path;
    // Only an empty path asks the user for a file, starting in the directory of the last import;
    // cancelling ends the import without a message.
    if (file.isEmpty()) {
        file = Prompter::getOpenFileName(
            window, tr("Import Data"),
            data.settings.getSetting(App, u"XImport.Dir"_s, QString()).toString(),
            tr("Importable Files (*.csv *.qif *.ofx *.qfx)"));
        if (file.isEmpty())
            return;
    }
    // Lower-cased so that "MARCH.CSV" is taken like "march.csv".
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    // Needed although the file dialog filters by type, since a path passed in has not gone through
    // it.
    if (suffix != "csv"_L1 && suffix != "qif"_L1 && suffix != "qfx"_L1 && suffix != "ofx"_L1) {
        Prompter::warning(window, problem,
                          tr("Bad file type. You can only import CSV, QIF, OFX or QFX files."));
        return;
    }
    // Remembered as soon as the type is accepted, so it holds even if the options dialog is then
    // cancelled.
    data.settings.setSetting(App, u"XImport.Dir"_s, info.absolutePath());

    XImportOptions options;
    {
        // The inner block ends the dialog's life before the file is read; the options outlive it
        // in the variable outside.
        XImportDialog dialog(-1, file, window);
        if (Prompter::exec(dialog) != QDialog::Accepted)
            return;
        options = dialog.options();
    }

    // Taken once and given to both the reader and the run, so that the two agree on the date even
    // when midnight passes in between.
    const QDate today = pinnedToday().isValid() ? pinnedToday() : QDate::currentDate();
    XLeftOut leftOut;
    std::vector<XImportItem> lines = readStatement(file, suffix, options, today, leftOut);
    const QString shownPath = QDir::toNativeSeparators(info.absoluteFilePath());
    // The text is made before the lines are tested for being empty, because both outcomes show it:
    // joined to the "no valid transactions" message, or in a box of its own at the end.
    const QString leftOutNote = leftOutText(
        leftOut, shownPath, suffix != "ofx"_L1 && suffix != "qfx"_L1, options.reverseDates);
    if (lines.empty()) {
        // Nothing of the statement was taken, so it stays, whatever the options say.
        QString text = tr("No valid transactions in File \"%1.\"").arg(shownPath);
        if (!leftOutNote.isEmpty())
            text += u"\n\n"_s + leftOutNote;
        Prompter::information(window, tr("Importing File"), text);
        return;
    }

    // Declared outside the try block because the messages after the batch still need it.
    XImportResult result;
    try {
        // One batch for the import and the opening of the account's register: that register
        // is built as it opens (or turns to its new filter), so at the batch's end only the
        // other open registers catch up, each once. The batch ends before any box shows.
        const XBatchScope batch(data.xManager);
        // The lines are moved into the run, so they must not be used after this.
        XImportRun run(data.xManager, data.accountList, data.envelopeList, options,
                       std::move(lines), today);
        result = run.run();
        if (window->tabView)
            window->tabView->openAccountView(result.accountId, 2);
    } catch (const QString& message) {
        // The batch has already ended here, as leaving the try block destroys it. Returning now
        // also skips the deletion, so the file is kept after a failed import.
        Prompter::warning(window, problem, message);
        return;
    }

    // An import that changed nothing goes on to the steps below: left-out lines are still reported
    // and the file is still deleted if the options ask for it.
    if (!result.changed) {
        Prompter::information(window, tr("Importing"),
                              tr("There are no new transactions to import."));
    } else if (data.settings.getSetting(App, u"Import.Checkpoint"_s, true).toBool() &&
               MessageBoxDialog::shouldDisplay(u"ImportCheckpoint.information"_s)) {
        MessageBoxDialog notice(
            u"ImportCheckpoint.information"_s, tr("Import Checkpoint"),
            tr("A checkpoint of your data was created before the import. If things went wrong, "
               "you can restore the checkpoint under the File menu.\n\nAuto import "
               "checkpointing can be turned off in the settings."),
            QDialogButtonBox::Ok, window);
        Prompter::exec(notice);
    }

    // Last, so that it is what the user reads when the import is over.
    if (!leftOutNote.isEmpty())
        Prompter::information(window, tr("Importing File"), leftOutNote);

    // Reached only when at least one line was read and the run did not throw. A file that cannot
    // be removed is merely logged, since the import itself is complete.
    if (options.deleteFile && !QFile::remove(file))
        qWarning("Could not delete the imported file %s", qUtf8Printable(file));
}

// Gives back the previous runner so that the caller can restore it later; setting an empty one
// brings back the normal import.
XImport::Runner XImport::setRunner(Runner r)
{
    return std::exchange(runner(), std::move(r));
}

// Gives back the previous pinned date; passing an invalid date returns import to the system's
// date.
QDate XImport::setToday(const QDate& today)
{
    return std::exchange(pinnedToday(), today);
}
