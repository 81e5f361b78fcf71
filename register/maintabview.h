#pragma once

#include <QTabWidget>

// The preset filter of a register: 0 all transactions (or, for a register already open, keep
// its filter), 2 to 5 the uncleared and pending filters, 6 freshly imported transactions.
using XViewFilterMode = int;

// The tab widget on the right of the main window that holds the open registers, one tab per
// account or envelope. For now no register can be opened yet; closing works on whatever tabs
// there are.
class MainTabView final : public QTabWidget
{
    Q_OBJECT
public:
    explicit MainTabView(QWidget* parent = nullptr);

    // Opens or brings up the register of an account (-1 asks for one) with a preset filter.
    void openAccountView(int accountId, XViewFilterMode mode);
    // The same for an envelope.
    void openEnvelopeView(int envelopeId, XViewFilterMode mode);
    // Closes every tab and deletes its page; run before the document is cleared or reloaded.
    void closeAll();

public slots:
    // Closes one tab and deletes its page.
    void onCloseTab(int index);
    // The View menu's ledger commands: openAccountView(-1, 0) and openEnvelopeView(-1, 0).
    void doOpenAccountView();
    void doOpenEnvelopeView();
};
