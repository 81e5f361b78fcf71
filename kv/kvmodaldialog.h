#pragma once

#include <functional>

class QDialog;

namespace Kv {

// The one way the library and the program run a modal dialog. By default the dialog's own
// exec(); a test installs a handler that answers at once (setting the dialog's choices as a
// user would), so nothing waits for a user in a headless run. The shell's Prompter hands its
// dialogs to the same handler. GUI thread only.
class ModalDialog final
{
public:
    // Runs the dialog modally and returns its result (QDialog::Accepted or Rejected).
    using Handler = std::function<int(QDialog&)>;

    ModalDialog() = delete;

    // Runs dialog through the current handler.
    static int exec(QDialog& dialog);
    // Replaces the handler and returns the previous one; an empty handler restores exec().
    static Handler setHandler(Handler handler);
};

} // namespace Kv
