#pragma once

#include "brelvolistview.h"
#include "kvdecimal.h"
#include "xtemplate.h"

#include <QDate>
#include <QList>

#include <functional>

#include <memory>

class EnvelopeListModel;
class QAction;
class QMenu;
class QToolButton;

// One entry of a zero-out: an envelope and what it holds as of the chosen date.
struct ZeroOut
{
    int id;
    KvDecimal amount;
};

// The envelope tree of the envelope panel: name, watchdog ("!"), balance and cleared columns;
// renaming in place, drag and drop, the envelope commands in a context menu, a double click that
// opens the envelope's register, the zero-out transfer and the watchdog alerts on the idle tick.
// Settings under "EnvelopeListView.". Every command first gives the view the keyboard focus.
// Boxes and dialogs run through the Prompter.
class EnvelopeListView final : public BrelvoListView
{
    Q_OBJECT
public:
    explicit EnvelopeListView(QWidget* parent = nullptr);

    void getSettings() override;
    void setSettings() override;
    void resetColumns() override;

    std::unique_ptr<QMenu> createContextMenu() override;

    // The as-of date a zero-out proposes on `today`: today when it is the last day of its
    // month, else the last day of the month before.
    static QDate zeroOutProposal(const QDate& today);
    // What each selected envelope holds as of `date` (its own records only), deepest
    // envelopes first, and the envelope-split transfer that moves it all to or from target.
    static QList<ZeroOut> zeroOutEntries(const QList<int>& ids, const QDate& date);
    static XTemplate zeroOutTransfer(const QList<ZeroOut>& entries, int target, const QDate& date);

    bool displayWatchdogs = true;
    // The panel's print button, under which the print menu opens (not owned; may be null).
    QToolButton* printButton = nullptr;
    // "Today" for the zero-out's proposal; the system date when empty (tests pin it).
    std::function<QDate()> today;

public slots:
    // One watchdog pass (nothing while a modal window is open): every envelope, the last in
    // pre-order first, records its balance; one that fell below its limit and below its last
    // recorded balance raises "Watchdog Alert" unless silenced, and Cancel on a message shows
    // no more messages in this pass.
    void doIdleAction();
    // Inserts an envelope at the top of the selected one (the root when nothing is selected),
    // then expands that envelope and makes it current.
    void onInsertEnvelope();
    // Deletes the selection (never the root) through the model's question or heir dialog.
    void onDeleteEnvelope();
    // The print menu: "Envelope Activity..." (1) and "Envelope Summary..." (2).
    void onPrint();
    // Asks for the as-of date and the target envelope and opens the prepared transfer in the
    // transaction dialog, which books it only when the user confirms.
    void onZeroEnvelopes();
    void doPrintAction(QAction* action);
    void doEditProperties();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool isMoneyColumn(int column) const override;

private:
    EnvelopeListModel* envelopeModel() const;
};
