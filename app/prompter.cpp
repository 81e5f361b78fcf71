/*
 * Puts up message boxes and file dialogs, runs modal dialogs and opens web addresses, each by way
 * of a replaceable handler. The public calls pack their arguments into a Box or FileRequest and
 * pass it to show or askForFile, which call the installed handler, or the real Qt dialog when the
 * slot is empty. Box, file and URL handlers sit in static slots here, while the dialog handler is
 * kept by Kv::ModalDialog. The choice is made at each call, so a handler change takes effect with
 * the next request.
 */
#include "prompter.h"

#include <QDesktopServices>
#include <QFileDialog>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::StandardButton showMessageBox(const Prompter::Box& box)
{
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (box.kind) {
    case Prompter::Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Prompter::Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Prompter::Kind::Question:
        icon = QMessageBox::Question;
        break;
    case Prompter::Kind::Critical:
        icon = QMessageBox::Critical;
        break;
    }
    QMessageBox mb(icon, box.title, box.text, box.buttons, box.parent);
    // The text may hold a file or account name; auto-detected rich text would let such a
    // name carry markup and live links into the box.
    mb.setTextFormat(Qt::PlainText);
    // NoButton leaves the choice of default to QMessageBox.
    if (box.defaultButton != QMessageBox::NoButton)
        mb.setDefaultButton(box.defaultButton);
    const int result = mb.exec();
    // A result of -1 names no button, so callers get Cancel for it, even from a box that offers
    // only Ok; they need not test for -1 themselves.
    return result == -1 ? QMessageBox::Cancel : QMessageBox::StandardButton(result);
}

QString showFileDialog(const Prompter::FileRequest& request)
{
    switch (request.mode) {
    case Prompter::FileRequest::Mode::Open:
        return QFileDialog::getOpenFileName(request.parent, request.caption, request.dir,
                                            request.filter);
    case Prompter::FileRequest::Mode::Save:
        return QFileDialog::getSaveFileName(request.parent, request.caption, request.dir,
                                            request.filter);
    case Prompter::FileRequest::Mode::Folder:
        return QFileDialog::getExistingDirectory(request.parent, request.caption, request.dir,
                                                 QFileDialog::ShowDirsOnly);
    }
    return {};
}

// One slot for each handler type, empty until a setter fills it. The type alone picks the slot, so
// two handler aliases with the same signature would share one; BoxHandler, FileHandler and
// UrlHandler differ in theirs.
template <typename Handler>
Handler& handlerSlot()
{
    static Handler handler;
    return handler;
}

QString askForFile(const Prompter::FileRequest& request)
{
    const Prompter::FileHandler& handler = handlerSlot<Prompter::FileHandler>();
    return handler ? handler(request) : showFileDialog(request);
}

} // namespace

QMessageBox::StandardButton Prompter::show(const Box& box)
{
    const BoxHandler& handler = handlerSlot<BoxHandler>();
    return handler ? handler(box) : showMessageBox(box);
}

QMessageBox::StandardButton Prompter::warning(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    // The braces fill Box by position. title and text are both QString, so swapping those fields
    // in Box would still compile and show them the wrong way round.
    return show({Kind::Warning, parent, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton Prompter::information(QWidget* parent, const QString& title,
                                                  const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return show({Kind::Information, parent, title, text, buttons, defaultButton});
}

QMessageBox::StandardButton Prompter::question(QWidget* parent, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    return show({Kind::Question, parent, title, text, buttons, defaultButton});
}

QString Prompter::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
    return askForFile({FileRequest::Mode::Open, parent, caption, dir, filter});
}

QString Prompter::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
    return askForFile({FileRequest::Mode::Save, parent, caption, dir, filter});
}

QString Prompter::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    return askForFile({FileRequest::Mode::Folder, parent, caption, dir, QString()});
}

int Prompter::exec(QDialog& dialog)
{
    return Kv::ModalDialog::exec(dialog);
}

bool Prompter::openUrl(const QUrl& url)
{
    // The test comes before the handler is looked up, so an installed handler sees the same
    // addresses as the browser would. A bare path has an empty scheme and is refused like a file
    // address.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http"_L1 && scheme != "https"_L1))
        return false;
    const UrlHandler& handler = handlerSlot<UrlHandler>();
    return handler ? handler(url) : QDesktopServices::openUrl(url);
}

Prompter::BoxHandler Prompter::setBoxHandler(BoxHandler handler)
{
    // The previous handler is moved out to the caller, who can put it back by passing it to the
    // same setter, an empty one included.
    return std::exchange(handlerSlot<BoxHandler>(), std::move(handler));
}

Prompter::FileHandler Prompter::setFileHandler(FileHandler handler)
{
    return std::exchange(handlerSlot<FileHandler>(), std::move(handler));
}

Prompter::DialogHandler Prompter::setDialogHandler(DialogHandler handler)
{
    return Kv::ModalDialog::setHandler(std::move(handler));
}

Prompter::UrlHandler Prompter::setUrlHandler(UrlHandler handler)
{
    return std::exchange(handlerSlot<UrlHandler>(), std::move(handler));
}
