#pragma once

#include "prompter.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>

// Answers every box, file dialog, modal dialog and browser request of the shell from scripted
// queues and records what was asked. A box without a scripted answer gets its first button
// (Ok for a plain box); a file or folder dialog without one is cancelled; a modal dialog goes
// to onDialog when the test set one (which may work the dialog as a user would and returns its
// result), else it is rejected unseen. Installed for its lifetime.
//
// A box shows its title and text as plain text, so markup in them (a tag such as "<br/>" or
// "<b>", an entity such as "&amp;") would reach the user as typed: every box asked for fails
// the running test when it holds any.
class ScriptedPrompter final
{
public:
    ScriptedPrompter()
    {
        Prompter::setBoxHandler([this](const Prompter::Box& box) {
            if (hasMarkup(box.title) || hasMarkup(box.text))
                QTest::qFail(qPrintable(QStringLiteral("The box \"%1\" would show markup as "
                                                       "typed: %2")
                                            .arg(box.title, box.text)),
                             __FILE__, __LINE__);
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

    // A tag or a character entity, which a plain-text box shows as typed.
    static bool hasMarkup(const QString& text)
    {
        static const QRegularExpression markup(QStringLiteral(
            R"(</?[A-Za-z][A-Za-z0-9]*(\s[^<>]*)?/?>|&(#[0-9]+|#x[0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);)"));
        return markup.match(text).hasMatch();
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
