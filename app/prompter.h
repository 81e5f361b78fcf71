#pragma once

#include "kvmodaldialog.h"

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>

class QDialog;
class QWidget;

// The one place through which the shell puts up its message boxes, file dialogs and modal
// dialogs and hands addresses to the browser. Each has a handler; by default the real box,
// dialog or browser, and a test installs handlers that record the request and answer at once,
// so nothing ever waits for a user in a headless run. GUI thread only.
class Prompter final
{
public:
    enum class Kind
    {
        Information,
        Warning,
        Question,
        Critical,
    };

    // A message box. Its title and text are shown as plain text, never as rich text, since
    // they may carry names out of a data file: a line break is written "\n", and a tag or an
    // entity shows as typed.
    struct Box
    {
        Kind kind = Kind::Warning;
        QWidget* parent = nullptr; // not owned; null for a box of its own
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // A file dialog asking for one file to open, a name to save under, or a folder.
    struct FileRequest
    {
        enum class Mode
        {
            Open,
            Save,
            Folder, // an existing folder; filter is empty
        };
        Mode mode = Mode::Open;
        QWidget* parent = nullptr; // not owned
        QString caption;
        QString dir; // a folder, or a file to preselect
        QString filter;
    };

    // Shows the box and returns the button that closed it (the handler's answer).
    using BoxHandler = std::function<QMessageBox::StandardButton(const Box&)>;
    // Returns the chosen file or folder, or an empty string when the dialog was cancelled.
    using FileHandler = std::function<QString(const FileRequest&)>;
    // Runs the dialog modally and returns its result (QDialog::Accepted or Rejected). This is
    // the foundation library's modal-dialog hook, so dialogs the library opens itself (the
    // print dialog) are answered by the same handler.
    using DialogHandler = Kv::ModalDialog::Handler;
    // Opens the address in the browser; true when that was started.
    using UrlHandler = std::function<bool(const QUrl&)>;

    Prompter() = delete;

    // Shows box through the current handler.
    static QMessageBox::StandardButton show(const Box& box);

    static QMessageBox::StandardButton
    warning(QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    information(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton
    question(QWidget* parent, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The open and save file dialogs through the current file handler.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);
    // The folder dialog through the current file handler: an existing folder (only folders
    // are shown), starting at dir; empty when cancelled.
    static QString getExistingDirectory(QWidget* parent, const QString& caption,
                                        const QString& dir);

    // Runs dialog modally through the current dialog handler.
    static int exec(QDialog& dialog);

    // Hands url to the browser through the current handler. Only http and https addresses
    // are handed over: anything else (a file, a program's scheme) is refused with false.
    static bool openUrl(const QUrl& url);

    // Each replaces its handler and returns the previous one; an empty handler restores the
    // real boxes, dialogs or browser.
    static BoxHandler setBoxHandler(BoxHandler handler);
    static FileHandler setFileHandler(FileHandler handler);
    static DialogHandler setDialogHandler(DialogHandler handler);
    static UrlHandler setUrlHandler(UrlHandler handler);
};
