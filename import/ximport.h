#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The one entry into the bank-file import: a CSV, OFX/QFX or QIF statement is read, its lines
// are paired with the account's transactions, the paired ones confirmed, the statement
// period's transactions it no longer lists unmarked, the others created with guessed
// envelopes (XImportRun), and the account's register shown. Everything reaches the document,
// the register tab view and help through MainWindowBase::mainWindow, and every box and dialog
// goes through Prompter. GUI thread only.
class XImport final
{
public:
    XImport() = delete;

    // Imports a bank statement file into an account of the open document and reports
    // everything itself; the caller relies only on its having finished (imported, refused or
    // cancelled) when it returns. An empty path asks for a file first. The caller makes the
    // checkpoint before, when the user wants one. Lines of the file that the reader left out
    // are counted by reason in the last message, so none goes missing without a word. The
    // file is deleted afterwards when the account's "Delete File After Import" is set and at
    // least one line was read from it.
    static void import(const QString& path);

    // Replaces what import() does, for tests that only need to see which files the shell hands
    // over; an empty function restores the real import. Returns the previous one.
    using Runner = std::function<void(const QString& path)>;
    static Runner setRunner(Runner runner);

    // The day imports take as today; an invalid date (the default) follows the system clock.
    // For tests. Returns the previous one.
    static QDate setToday(const QDate& today);
};
