#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// The one place through which the shell puts up its message boxes. A box is described by a
// Box record and shown by the current handler; by default that is a modal QMessageBox, and a
// test installs a handler that records the box and answers at once, so no box ever waits for
// a user in a headless run. GUI thread only.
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

    struct Box
    {
        Kind kind = Kind::Warning;
        QWidget* parent = nullptr; // not owned; null for a box of its own
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // Shows the box and returns the button that closed it (the handler's answer).
    using BoxHandler = std::function<QMessageBox::StandardButton(const Box&)>;

    Prompter() = delete;

    // Shows box through the current handler.
    static QMessageBox::StandardButton show(const Box& box);

    // A warning box with the given buttons.
    static QMessageBox::StandardButton
    warning(QWidget* parent, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // Replaces the handler and returns the previous one; an empty handler restores the real
    // message boxes.
    static BoxHandler setBoxHandler(BoxHandler handler);
};
