#pragma once

#include "prompter.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

// Answers every box, file dialog, modal dialog and browser request of the shell from scripted
// queues and records what was asked. A box without a scripted answer gets its first button
// (Ok for a plain box); a file or folder dialog without one is cancelled; a modal dialog goes
// to onDialog when the test set one (which may work the dialog as a user would and returns its
// result), else it is rejected unseen. Installed for its lifetime.
class ScriptedPrompter final
{
public:
    ScriptedPrompter()
    {
        Prompter::setBoxHandler([this](const Prompter::Box& box) {
            boxes.append(box);
            if (!boxAnswers.isEmpty())
                return boxAnswers.dequeue();
            for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
                if (box.buttons & b)
                    return QMessageBox::StandardButton(b);
            return QMessageBox::Ok;
        });
        Prompter::setFileHandler([this](const Prompter::FileRequest& request) {
            files.append(request);
            return fileAnswers.isEmpty() ? QString() : fileAnswers.dequeue();
        });
        Prompter::setDialogHandler([this](QDialog& dialog) {
            ++dialogs;
            return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        });
        Prompter::setUrlHandler([this](const QUrl& url) {
            urls.append(url);
            return true;
        });
    }
    ~ScriptedPrompter()
    {
        Prompter::setBoxHandler({});
        Prompter::setFileHandler({});
        Prompter::setDialogHandler({});
        Prompter::setUrlHandler({});
    }
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    QStringList titles() const
    {
        QStringList result;
        for (const Prompter::Box& b : boxes)
            result.append(b.title);
        return result;
    }

    QQueue<QMessageBox::StandardButton> boxAnswers;
    QQueue<QString> fileAnswers;
    QList<Prompter::Box> boxes;
    QList<Prompter::FileRequest> files;
    QList<QUrl> urls;
    int dialogs = 0;
    std::function<int(QDialog&)> onDialog;
};

// Empties the application settings the document's settings store reads and writes (test mode
// keeps them apart from the user's).
inline void clearAppSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    for (const char* org : {"varrow", "Varrow"}) {
        QSettings s(QString::fromLatin1(org), QStringLiteral("brelvo"));
        s.clear();
        s.sync();
    }
}
