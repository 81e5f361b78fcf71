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

#include <utility>

using namespace Qt::StringLiterals;

namespace {

XImport::Runner& runner()
{
    static XImport::Runner r;
    return r;
}

QDate& pinnedToday()
{
    static QDate today;
    return today;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("XImport", text);
}

// The statement's lines, read with the reader of its suffix.
std::vector<XImportItem> readStatement(const QString& path, const QString& suffix,
                                       const XImportOptions& options, const QDate& today)
{
    if (suffix == "csv"_L1)
        return XCSVReader().parse(path, options.reverseDates, today);
    if (suffix == "qif"_L1)
        return XQIFReader::parse(path, options.reverseDates, today);
    return XOFXReader::parse(path, today);
}

} // namespace

void XImport::import(const QString& path)
{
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
    if (file.isEmpty()) {
        file = Prompter::getOpenFileName(
            window, tr("Import Data"),
            data.settings.getSetting(App, u"XImport.Dir"_s, QString()).toString(),
            tr("Importable Files (*.csv *.qif *.ofx *.qfx)"));
        if (file.isEmpty())
            return;
    }
    const QFileInfo info(file);
    const QString suffix = info.suffix().toLower();
    if (suffix != "csv"_L1 && suffix != "qif"_L1 && suffix != "qfx"_L1 && suffix != "ofx"_L1) {
        Prompter::warning(window, problem,
                          tr("Bad file type. You can only import CSV, QIF, OFX or QFX files."));
        return;
    }
    data.settings.setSetting(App, u"XImport.Dir"_s, info.absolutePath());

    XImportOptions options;
    {
        XImportDialog dialog(-1, file, window);
        if (Prompter::exec(dialog) != QDialog::Accepted)
            return;
        options = dialog.options();
    }

    const QDate today = pinnedToday().isValid() ? pinnedToday() : QDate::currentDate();
    std::vector<XImportItem> lines = readStatement(file, suffix, options, today);
    if (lines.empty()) {
        // Nothing of the statement was taken, so it stays, whatever the options say.
        Prompter::information(window, tr("Importing File"),
                              tr("No valid transactions in File \"%1.\"")
                                  .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
        return;
    }

    XImportResult result;
    try {
        XImportRun run(data.xManager, data.accountList, data.envelopeList, options,
                       std::move(lines), today);
        result = run.run();
    } catch (const QString& message) {
        Prompter::warning(window, problem, message);
        return;
    }

    if (window->tabView)
        window->tabView->openAccountView(result.accountId, 2);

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

    if (options.deleteFile && !QFile::remove(file))
        qWarning("Could not delete the imported file %s", qUtf8Printable(file));
}

XImport::Runner XImport::setRunner(Runner r)
{
    return std::exchange(runner(), std::move(r));
}

QDate XImport::setToday(const QDate& today)
{
    return std::exchange(pinnedToday(), today);
}
