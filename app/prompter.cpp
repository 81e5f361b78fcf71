#include "prompter.h"

#include <utility>

namespace {

QMessageBox::StandardButton showMessageBox(const Prompter::Box& box)
{
    switch (box.kind) {
    case Prompter::Kind::Information:
        return QMessageBox::information(box.parent, box.title, box.text, box.buttons,
                                        box.defaultButton);
    case Prompter::Kind::Warning:
        return QMessageBox::warning(box.parent, box.title, box.text, box.buttons,
                                    box.defaultButton);
    case Prompter::Kind::Question:
        return QMessageBox::question(box.parent, box.title, box.text, box.buttons,
                                     box.defaultButton);
    case Prompter::Kind::Critical:
        return QMessageBox::critical(box.parent, box.title, box.text, box.buttons,
                                     box.defaultButton);
    }
    return QMessageBox::NoButton;
}

Prompter::BoxHandler& boxHandler()
{
    static Prompter::BoxHandler handler;
    return handler;
}

} // namespace

QMessageBox::StandardButton Prompter::show(const Box& box)
{
    const BoxHandler& handler = boxHandler();
    return handler ? handler(box) : showMessageBox(box);
}

QMessageBox::StandardButton Prompter::warning(QWidget* parent, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return show({Kind::Warning, parent, title, text, buttons, defaultButton});
}

Prompter::BoxHandler Prompter::setBoxHandler(BoxHandler handler)
{
    return std::exchange(boxHandler(), std::move(handler));
}
