#pragma once

#include "ui_messageboxdialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>

// The message box that the user can silence: a title, a text, standard buttons and the check
// box "Stop showing this message.". Confirming with the box ticked stores false under the
// message's key in the application settings (bin App of the main window's document), and
// callers skip the message while shouldDisplay(key) is false. The text is shown as plain text,
// never as rich text, since messages carry names out of the user's data file. Application
// modal; exec() gives Accepted for Ok and Rejected for Cancel or closing the window.
class MessageBoxDialog final : public QDialog, public Ui_MessageBoxDialog
{
    Q_OBJECT

public:
    // A message silenced under `key`; the check box is shown. An empty key stores nothing.
    MessageBoxDialog(const QString& key, const QString& title, const QString& text,
                     QDialogButtonBox::StandardButtons buttons, QWidget* parent = nullptr);
    // A message that cannot be silenced: the check box is hidden and nothing is stored.
    MessageBoxDialog(const QString& title, const QString& text,
                     QDialogButtonBox::StandardButtons buttons, QWidget* parent = nullptr);

    // The bool under `key` in the application settings of MainWindow::mainWindow's document;
    // true when the key was never written.
    static bool shouldDisplay(const QString& key);

    // Closes the dialog as accepted, then stores false under the key when there is one and
    // the check box is ticked.
    void accept() override;

private:
    void build(const QString& title, const QString& text,
               QDialogButtonBox::StandardButtons buttons);

    QString m_key; // empty: nothing is ever stored
};
