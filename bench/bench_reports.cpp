// The report refreshes over a large budget: the generator's million transactions over 40
// accounts in 6 groups and 300 envelopes. Each refresh is what the report dialog runs before
// every print, preview, copy and export; here it is started by Copy to Clipboard, which adds
// only the clipboard text of the report's few hundred lines. Each figure is a ratio to one pass
// over the store in the same run: XManager::getTotal with a filter that reads each record's
// kind, date, envelope and amount.
//  1. envelope activity, every envelope selected, the range "This Year";
//  2. the same over the whole history;
//  3. account balance, every account and group selected, as of "Everything".
//
// Usage: bench_reports [transactions]   (default 1000000)

#include "benchstart.h"
#include "budgetgenerator.h"

#include "accountbalancedialog.h"
#include "accountlistmodel.h"
#include "envelopeactivitydialog.h"
#include "envelopelistmodel.h"
#include "mainwindowbase.h"
#include "reportdates.h"

#include <QApplication>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

constexpr double RefreshTarget = 2.0;

// Reads the four fields a report filter reads of every record and keeps the records with an
// envelope and a date from a cut-off on.
class OnePass final : public XFilter
{
public:
    explicit OnePass(const QDate& from)
        : m_from(from.toJulianDay())
    {
    }
    bool match(const XData& r) const override
    {
        return (r.kind != XDataType::Free) & (r.envelope >= 0) & (r.date.toJulianDay() >= m_from) &
               (r.amount.count() != 0);
    }

private:
    qint64 m_from;
};

void report(const char* what, const Timing& refresh, const Timing& pass)
{
    std::printf("%s: refresh %.1f ms = %.2f x one pass over the store, %.1f ms (first run "
                "%.2f x) (target %.0f x)\n",
                what, refresh.best * 1e3, refresh.best / pass.best, pass.best * 1e3,
                refresh.first / pass.best, RefreshTarget);
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int transactions = startBenchmark(argc, argv, DefaultTransactions);

    MainWindowBase window;
    BrelvoData& data = window.data;
    data.clear();
    Generator generator(data);
    for (int i = 0; i < transactions; ++i) {
        data.xManager.createXItem(generator.next());
        if (i % EntriesPerTurn == EntriesPerTurn - 1)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    std::printf("budget: %d accounts and groups, %d envelopes, %d transactions in %d records\n",
                data.accountList.getCount(true), data.envelopeList.getCount(), transactions,
                data.xManager.getCount());
    // "This Year" of the budget's last year.
    ReportDates::setToday(QDate(2024, 6, 15));

    const Timing pass = timeRuns([&] { data.xManager.getTotal(OnePass(QDate(2024, 1, 1))); });
    std::printf("one pass over the store (XManager::getTotal): %.1f ms\n", pass.best * 1e3);

    AccountListModel accounts;
    EnvelopeListModel envelopes;
    {
        EnvelopeActivityDialog dialog(&envelopes);
        dialog.onSelectAll();
        dialog.cmbRange->setCurrentIndex(10); // this year
        report("envelope activity, every envelope, This Year", timeRuns([&] { dialog.onCopy(); }),
               pass);
        dialog.cmbRange->setCurrentIndex(0);
        dialog.editFrom->setText(u"1/1/2005"_s);
        dialog.editTo->setText(u"12/31/2024"_s);
        report("envelope activity, every envelope, the whole history",
               timeRuns([&] { dialog.onCopy(); }), pass);
        std::printf("  %lld lines\n", qint64(dialog.report().lines().size()));
    }
    {
        AccountBalanceDialog dialog(&accounts);
        dialog.onSelectAll();
        report("account balance, every account and group", timeRuns([&] { dialog.onCopy(); }),
               pass);
        std::printf("  %d lines\n", dialog.report().rowCount());
    }
    return 0;
}
