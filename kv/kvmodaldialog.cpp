/*
 * Keeps one replaceable function in a function-local static; exec() passes the dialog to it, or to
 * the dialog's own exec() while it is empty.
 */
#include "kvmodaldialog.h"

#include <QDialog>

#include <utility>

namespace Kv {

namespace {

ModalDialog::Handler& handlerSlot()
{
    static ModalDialog::Handler handler;
    return handler;
}

} // namespace

int ModalDialog::exec(QDialog& dialog)
{
    const Handler& handler = handlerSlot();
    return handler ? handler(dialog) : dialog.exec();
}

ModalDialog::Handler ModalDialog::setHandler(Handler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

} // namespace Kv
