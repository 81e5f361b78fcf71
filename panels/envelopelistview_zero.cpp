// The two envelope commands that reach beyond the tree: the watchdog pass on the idle tick
// and the zero-out transfer.

#include "envelopelistmodel.h"
#include "envelopelistview.h"
#include "mainwindowbase.h"
#include "messageboxdialog.h"
#include "prompter.h"
#include "selectdatedialog.h"
#include "xfilterzeroout.h"
#include "xitemdialog.h"

#include <QApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString WatchdogKey = u"EnvelopeListView.watchdogWarnings"_s;

// Deeper envelopes first.
bool sortByLevelGT(const ZeroOut& a, const ZeroOut& b)
{
    const EnvelopeList& envelopes = MainWindowBase::mainWindow->data.envelopeList;
    return envelopes.getEnvelopeById(a.id)->getLevel() >
           envelopes.getEnvelopeById(b.id)->getLevel();
}

} // namespace

void EnvelopeListView::doIdleAction()
{
    // During a modal window, the watchdog's own message included, nothing is tested and no
    // balance is recorded; the pass resumes at the next tick after it closes.
    if (QApplication::activeModalWidget())
        return;
    const QList<Envelope*> nodes = MainWindowBase::mainWindow->data.envelopeList.getPreOrder();
    bool go = true;
    // The last in pre-order first: the root is tested last.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        Envelope& envelope = **it;
        // Every envelope records its balance on every pass, whatever the messages do.
        const bool alert = envelope.shouldAlert(true);
        if (!go || !alert || !MessageBoxDialog::shouldDisplay(WatchdogKey))
            continue;
        const QString text = tr("%0 has triggered a watchdog. The new balance is %1.")
                                 .arg(envelope.getName(), envelope.getBalance().toString(1));
        MessageBoxDialog box(WatchdogKey, tr("Watchdog Alert"), text,
                             QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        go = Prompter::exec(box) == QDialog::Accepted;
    }
}

QDate EnvelopeListView::zeroOutProposal(const QDate& today)
{
    if (today.day() == today.daysInMonth())
        return today;
    return today.addDays(-today.day());
}

QList<ZeroOut> EnvelopeListView::zeroOutEntries(const QList<int>& ids, const QDate& date)
{
    const XManager& store = MainWindowBase::mainWindow->data.xManager;
    QList<ZeroOut> entries;
    // Each amount covers the envelope's own records: a zeroed bundle keeps its children's
    // balances.
    for (int id : ids)
        entries.append(ZeroOut{id, store.getTotal(XFilterZeroOut(id, date))});
    std::stable_sort(entries.begin(), entries.end(), sortByLevelGT);
    return entries;
}

XTemplate EnvelopeListView::zeroOutTransfer(const QList<ZeroOut>& entries, int target,
                                            const QDate& date)
{
    XTemplate transfer;
    transfer.type = XTemplateType::EnvMult;
    transfer.code = tr("xfer");
    transfer.date = date;
    transfer.envelope = target;
    transfer.payee = tr("Zero Out Envelopes");
    transfer.amount = KvDecimal();
    for (const ZeroOut& entry : entries) {
        if (entry.amount == KvDecimal())
            continue;
        XTemplate line;
        line.type = XTemplateType::EnvMultKidXfer;
        line.amount = entry.amount;
        line.envelope = entry.id;
        line.payee = tr("Zero Out Envelope");
        transfer.amount += line.amount;
        transfer.envLines.append(line);
    }
    return transfer;
}

void EnvelopeListView::onZeroEnvelopes()
{
    setFocus(Qt::OtherFocusReason);
    const QDate now = today ? today() : QDate::currentDate();
    const QDate date = SelectDateDialog::getDate(this, zeroOutProposal(now), u"As of:"_s);
    if (!date.isValid() || !selectionModel()->hasSelection())
        return;
    const int target = envelopeModel()->selectEnvelope(
        0, tr("When Zeroing Out Envelopes, you must select an Envelope to Transfer Money to or "
              "from. Please Select an Envelope."));
    if (target == -1)
        return;

    const QList<int> ids = selectedIds();
    const EnvelopeList& envelopes = MainWindowBase::mainWindow->data.envelopeList;
    for (int id : ids) {
        if (envelopes.getEnvelopeById(id)->isDescendant(target)) {
            Prompter::warning(this, tr("Zero Out Error"),
                              tr("You cannot Zero Out an Envelope against itself or a "
                                 "Descendant."));
            return;
        }
    }
    XItemDialog dialog(zeroOutTransfer(zeroOutEntries(ids, date), target, date), this);
    Prompter::exec(dialog);
}
