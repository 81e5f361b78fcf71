// Opens the registers a user with decades of data keeps open, in a main window over the
// benchmark budget (offscreen), and times what the user waits for: building each register,
// one amount change that all three list, one new transaction and its deletion, reading cells,
// the memory a register takes, and loading the payee completer. Each figure is given against a
// yardstick measured in the same run: std::sort of as many (date, id) pairs as a register
// lists, in random order.
//
// Usage: bench_register [transactions]   (default 1000000)

#include "benchstart.h"
#include "budgetgenerator.h"
#include "residentmemory.h"

#include "maintabview.h"
#include "mainwindow.h"
#include "xaccountview.h"
#include "xcompleter.h"
#include "xenvelopeview.h"
#include "xmodel.h"
#include "xtableview.h"

#include <QApplication>
#include <QStandardPaths>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

// The resident set after the allocator gave back what it holds free: what is live, not what
// the last large temporary left in the heap.
qint64 liveKiB()
{
    malloc_trim(0);
    return residentKiB();
}

// std::sort of n (date, id) pairs of the register's own records in random order.
double yardstick(const XManager& store, const XIndex& index)
{
    std::vector<std::pair<qint64, int>> shuffled;
    shuffled.reserve(std::size_t(index.size()));
    for (const XIndexItem& entry : index)
        shuffled.emplace_back(store.getXData(entry.xid).date.toJulianDay(), entry.xid);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(Seed));
    std::vector<std::pair<qint64, int>> pairs;
    return timeRuns([&] { std::sort(pairs.begin(), pairs.end()); }, [&] { pairs = shuffled; }).best;
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int transactions = startBenchmark(argc, argv, DefaultTransactions);

    MainWindow window;
    window.resize(1400, 900);
    Budget budget(window.data);
    Generator generator(budget);
    for (int i = 0; i < transactions; ++i) {
        budget.store.createXItem(generator.next());
        if (i % EntriesPerTurn == EntriesPerTurn - 1)
            QCoreApplication::processEvents();
    }
    window.data.setModified(false);
    window.show();
    QCoreApplication::processEvents();
    if (!window.accountListModel || !window.envelopeListModel) {
        std::printf("the panels' tree models are missing\n");
        return 1;
    }

    // The smallest envelope by its own records (a leaf), and one of its transactions on the
    // largest account, which all three registers list.
    const int account = generator.mainAccount();
    std::map<int, int> perEnvelope;
    for (int xid = 0; xid < budget.store.getCount(); ++xid) {
        const XData& r = budget.store.getXData(xid);
        if (r.kind != XDataType::Free && r.envelope > 0)
            ++perEnvelope[r.envelope];
    }
    int small = -1;
    for (const auto& [id, count] : perEnvelope) {
        if (budget.envelopes.getEnvelopeById(id)->getChildCount() == 0 &&
            (small == -1 || count < perEnvelope[small]))
            small = id;
    }
    int shared = -1;
    for (int xid = budget.store.getCount() - 1; xid >= 0 && shared == -1; --xid) {
        const XData& r = budget.store.getXData(xid);
        if (r.kind == XDataType::Simple && r.account == account && r.envelope == small)
            shared = xid;
    }

    // The registers open as a user opens them: tab pages of the main window, whose account and
    // envelope panels keep their tree models attached to the document.
    MainTabView& tabs = *window.tabView;
    const auto open = [&tabs](bool isAccount, int id) {
        if (isAccount)
            tabs.openAccountView(id, 0);
        else
            tabs.openEnvelopeView(id, 0);
        QCoreApplication::processEvents();
        return static_cast<XRegisterView*>(tabs.currentWidget());
    };
    XRegisterView* largest = open(true, account);
    XRegisterView* smallest = open(false, small);
    // The root register last, its memory measured as it opens: rows built, then every cell
    // read once.
    QCoreApplication::processEvents();
    const qint64 beforeRoot = liveKiB();
    XRegisterView* root = open(false, 0);
    const int rootRows = root->model->listedCount();
    const Clock::time_point readStart = Clock::now();
    for (int row = 0; row < rootRows; ++row) {
        for (int column = 0; column < XModel::Columns; ++column)
            root->model->index(row, column).data();
    }
    const double readAll = seconds(Clock::now() - readStart);
    QCoreApplication::processEvents();
    const qint64 afterRoot = liveKiB();

    const QList<std::pair<const char*, XRegisterView*>> pages{
        {"largest account", largest}, {"root envelope", root}, {"small envelope", smallest}};
    std::printf("budget: %d transactions; registers: largest account %d rows, root envelope %d "
                "rows, small envelope %d rows\n",
                transactions, largest->model->listedCount(), rootRows,
                smallest->model->listedCount());

    // 1. Building each register.
    double builds = 0;
    double largestYardstick = 0;
    for (const auto& [name, page] : pages) {
        const double yard = yardstick(budget.store, page->model->getXIndex());
        if (page == largest)
            largestYardstick = yard;
        const double build = timeRuns([&] { page->model->invalidate(true); },
                                      [] { QCoreApplication::processEvents(); })
                                 .best;
        builds += build;
        std::printf("build of the %s register (invalidate(true), %d rows): %.5f s = %.2f x "
                    "std::sort of as many (date, id) pairs, %.5f s (target 3.5 x)\n",
                    name, page->model->listedCount(), build, build / yard, yard);
    }

    // 2. One amount change that all three list.
    XManager& store = budget.store;
    const qint64 original = store.getXData(shared).amount.count();
    int turn = 0;
    const double change = timeRuns(
                              [&] {
                                  store.getXItem(shared).setField(
                                      XDataField::Payment, double(-original + 100 + turn) / 100);
                              },
                              [&] {
                                  ++turn;
                                  QCoreApplication::processEvents();
                              })
                              .best;
    std::printf("one amount change listed by all three (XItem::setField): %.3f ms = %.4f x the "
                "three builds, %.4f s (target 0.1 x; and under 50 ms)\n",
                change * 1000, change / builds, builds);
    bool sumsAgree = true;
    for (const auto& [name, page] : pages) {
        XIndex resummed = page->model->getXIndex();
        store.resumXIndex(resummed, page->config.getSumMode(), page->config.getSortInfo());
        for (int row = 0; row < resummed.size(); ++row)
            sumsAgree = sumsAgree && resummed[row].sum == page->model->getXIndex()[row].sum;
    }

    // 3. A new simple transaction, then its deletion.
    XTemplate entry;
    entry.type = XTemplateType::Simple;
    entry.account = account;
    entry.envelope = small;
    entry.date = store.getXData(shared).date;
    entry.amount = KvDecimal::fromCount(-1234);
    entry.payee = u"Benchmark"_s;
    double creating = 1e9;
    double deleting = 1e9;
    for (int run = 0; run < 5; ++run) {
        QCoreApplication::processEvents();
        Clock::time_point start = Clock::now();
        const int xid = store.createXItem(entry).getXid();
        creating = std::min(creating, seconds(Clock::now() - start));
        QCoreApplication::processEvents();
        start = Clock::now();
        store.deleteXItem(store.getXItem(xid));
        deleting = std::min(deleting, seconds(Clock::now() - start));
    }
    std::printf("one new simple transaction (XManager::createXItem): %.3f ms = %.4f x the builds "
                "of the three registers listing it (target 1.5 x)\n",
                creating * 1000, creating / builds);
    std::printf("its deletion (XManager::deleteXItem): %.3f ms = %.4f x the same builds (target "
                "1.5 x)\n",
                deleting * 1000, deleting / builds);

    // 4. Reading cells: 1,000 rows spread over a register, every column.
    const auto perCall = [](const XModel& model) {
        const int rows = model.listedCount();
        return timeRuns([&] {
                   for (int i = 0; i < 1000; ++i) {
                       const int row = int(qint64(i) * rows / 1000);
                       for (int column = 0; column < XModel::Columns; ++column)
                           model.index(row, column).data();
                   }
               }).best /
               (1000.0 * XModel::Columns);
    };
    const double rootCall = perCall(*root->model);
    const double smallCall = perCall(*smallest->model);
    std::printf("data() per call over the root register: %.3f us = %.3f x the same over the "
                "small register, %.3f us (target 2 x)\n",
                rootCall * 1e6, rootCall / smallCall, smallCall * 1e6);

    // 5. Memory of the root register.
    std::printf("resident memory per row of the root register, built and every cell read "
                "(%.2f s): %.1f bytes (target 40)\n",
                readAll, double(afterRoot - beforeRoot) * 1024.0 / rootRows);
    QCoreApplication::processEvents();
    const qint64 beforeRebuild = liveKiB();
    resetPeak();
    root->model->invalidate(true);
    const qint64 peak = peakResidentKiB();
    std::printf("peak resident memory of a rebuild of the root register: %.1f bytes per row "
                "(target 128)\n",
                double(peak - beforeRebuild) * 1024.0 / rootRows);

    // 6. The payee completer over the budget's last year.
    QDate last;
    for (int xid = 0; xid < store.getCount(); ++xid) {
        const XData& r = store.getXData(xid);
        if (r.kind != XDataType::Free && r.date.toDate() > last)
            last = r.date.toDate();
    }
    const QDate from = last.addYears(-1);
    const QDate today = QDate::currentDate();
    const int depth = (today.year() - from.year()) * 12 + today.month() - from.month();
    window.data.settings.setSetting(BrelvoSettingsBin::App, u"XCompleterFilter.autoCompleteDepth"_s,
                                    depth);
    for (const auto& [name, mode, id] :
         {std::tuple{"the largest account", int(XCompleterModel::AccountScope), account},
          std::tuple{"all transactions", int(XCompleterModel::AllScope), 0}}) {
        XCompleter completer;
        const double load = timeRuns([&] { completer.load(mode, id); }).best;
        std::printf("XCompleter::load for %s (%d payees, window from %s): %.4f s = %.2f x the "
                    "largest register's yardstick (target 2.5 x)\n",
                    name, completer.listModel()->rowCount(),
                    qPrintable(today.addMonths(-depth).toString(Qt::ISODate)), load,
                    load / largestYardstick);
    }

    const bool balanced =
        budget.accounts.getRoot().getBalance() == budget.envelopes.getRoot().getBalance();
    std::printf("running sums agree with a full re-sum: %s; accounts and envelopes balance: %s\n",
                sumsAgree ? "yes" : "NO", balanced ? "yes" : "NO");
    window.data.setModified(false);
    return sumsAgree && balanced ? 0 : 1;
}
