// The account and envelope panels over a large budget: 1,000 accounts in groups and 5,000
// nested envelopes over a million transactions, both panels shown offscreen with every node
// expanded. Each figure is a ratio to a yardstick timed in the same run:
//  1. a document reload through both tree models, laid out and painted once, against
//     QStandardItemModel copies of both trees (names, formatted balances) in the same views;
//  2. amount changes on random transactions, events processed every 100, against the same
//     changes with the models detached while the copies get setText on the same row paths;
//  3. one watchdog pass with nothing to report, against one pre-order walk reading every
//     envelope's subtree balance.
//
// Usage: bench_trees [transactions]   (default 1000000)

#include "benchstart.h"
#include "budgetgenerator.h"

#include "accountlistmodel.h"
#include "accountlistview.h"
#include "accountlistwidget.h"
#include "envelopelistmodel.h"
#include "envelopelistview.h"
#include "envelopelistwidget.h"
#include "mainwindowbase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QStandardPaths>

#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

constexpr int Changes = 10'000;
constexpr int ChangesPerTurn = 100;
constexpr double ReloadTarget = 3.0;
constexpr double ChangeTarget = 2.0;
constexpr double WatchdogTarget = 2.0;

// A QStandardItemModel copy of a tree: names and formatted balances, items by node id so a
// change can reach its row.
struct TreeCopy
{
    QStandardItemModel model;
    QHash<int, QList<QStandardItem*>> rows; // node id -> its row's items

    template <class Node, class Balances>
    void build(const Node& root, int columns, Balances balances)
    {
        model.clear();
        model.setColumnCount(columns);
        rows.clear();
        std::function<void(const Node&, QStandardItem*)> add = [&](const Node& node,
                                                                   QStandardItem* parent) {
            QList<QStandardItem*> row{new QStandardItem(node.getName())};
            for (const QString& text : balances(node))
                row << new QStandardItem(text);
            while (row.size() < columns)
                row << new QStandardItem();
            rows.insert(node.getId(), row);
            if (parent)
                parent->appendRow(row);
            else
                model.appendRow(row);
            for (int r = 0; r < node.getChildCount(); ++r)
                add(*node.getChildByIndex(r), row.first());
        };
        add(root, nullptr);
    }
};

QStringList accountTexts(const Account& a)
{
    return {a.getBalance().toString(1), a.getRecBalance().toString(1)};
}

QStringList envelopeTexts(const Envelope& e)
{
    return {QString(), e.getBalance().toString(1), e.getRecBalance().toString(1)};
}

void layOutAndPaint(QTreeView* view)
{
    view->doItemsLayout();
    view->viewport()->repaint();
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
    Shape shape;
    shape.accountGroups = 20;
    shape.accounts = 1000;
    shape.envelopes = 5000;
    shape.topEnvelopes = 50;
    shape.middleEnvelopes = 500;
    Generator generator(data, shape);
    for (int i = 0; i < transactions; ++i) {
        data.xManager.createXItem(generator.next());
        if (i % EntriesPerTurn == EntriesPerTurn - 1)
            QCoreApplication::processEvents();
    }
    data.envelopeList.init();
    std::printf("budget: %d accounts and groups, %d envelopes, %d transactions\n",
                data.accountList.getCount(true), data.envelopeList.getCount(), transactions);

    // Both panels side by side, every node expanded (the stored state of a new tree).
    auto* central = new QWidget(&window);
    auto* layout = new QHBoxLayout(central);
    auto* accountPanel = new AccountListWidget(central);
    auto* envelopePanel = new EnvelopeListWidget(central);
    layout->addWidget(accountPanel);
    layout->addWidget(envelopePanel);
    window.setCentralWidget(central);
    window.resize(1400, 900);
    window.show();
    QCoreApplication::processEvents();
    AccountListView* accountView = accountPanel->view;
    EnvelopeListView* envelopeView = envelopePanel->view;
    const auto both = [&](const std::function<void(QTreeView*)>& f) {
        f(accountView);
        f(envelopeView);
    };

    // 1. Reload.
    TreeCopy accountCopy;
    TreeCopy envelopeCopy;
    const Timing copies = timeRuns([&] {
        accountCopy.build(data.accountList.getRoot(), 3, accountTexts);
        envelopeCopy.build(data.envelopeList.getRoot(), 4, envelopeTexts);
        accountView->setModel(&accountCopy.model);
        envelopeView->setModel(&envelopeCopy.model);
        both([](QTreeView* v) {
            v->expandAll();
            layOutAndPaint(v);
        });
    });
    accountView->setModel(accountPanel->model);
    envelopeView->setModel(envelopePanel->model);
    const Timing reload = timeRuns([&] {
        emit data.accountList.reloaded();
        emit data.envelopeList.reloaded();
        both(layOutAndPaint);
    });
    std::printf("reload of both trees, laid out and painted: %.1f ms against %.1f ms = %.2f x "
                "QStandardItemModel copies (target %.0f x)\n",
                reload.best * 1e3, copies.best * 1e3, reload.best / copies.best, ReloadTarget);

    // 2. Amount changes on random transactions.
    std::vector<int> simple;
    for (int xid = 0; xid < data.xManager.getCount(); ++xid) {
        if (data.xManager.getXData(xid).kind == XDataType::Simple)
            simple.push_back(xid);
    }
    Random random(Seed + 1);
    const auto change = [&](int i) {
        XItem& item = data.xManager.getXItem(simple[std::size_t(random.below(int(simple.size())))]);
        item.setField(XDataField::Amount, double(-1 - random.below(50000)) / 100.0);
        if (i % ChangesPerTurn == ChangesPerTurn - 1)
            QCoreApplication::processEvents();
    };
    const Clock::time_point modelStart = Clock::now();
    for (int i = 0; i < Changes; ++i)
        change(i);
    const double withModels = seconds(Clock::now() - modelStart);

    // The yardstick: the models detached, the copies in the views and told of each change.
    QObject::disconnect(&data.accountList, nullptr, accountPanel->model, nullptr);
    QObject::disconnect(&data.envelopeList, nullptr, envelopePanel->model, nullptr);
    accountCopy.build(data.accountList.getRoot(), 3, accountTexts);
    envelopeCopy.build(data.envelopeList.getRoot(), 4, envelopeTexts);
    accountView->setModel(&accountCopy.model);
    envelopeView->setModel(&envelopeCopy.model);
    both([](QTreeView* v) {
        v->expandAll();
        layOutAndPaint(v);
    });
    QObject::connect(&data.accountList, &AccountList::accountChanged, &accountCopy.model,
                     [&](qint32 id, AccountChange code) {
                         if (code != AccountChange::Counters)
                             return;
                         for (int node = id; node >= 0;
                              node = data.accountList.getAccountById(node)->getParentId()) {
                             const QStringList texts =
                                 accountTexts(*data.accountList.getAccountById(node));
                             const QList<QStandardItem*>& row = accountCopy.rows[node];
                             row[1]->setText(texts[0]);
                             row[2]->setText(texts[1]);
                         }
                     });
    QObject::connect(&data.envelopeList, &EnvelopeList::envelopeChanged, &envelopeCopy.model,
                     [&](qint32 id, EnvelopeChange code) {
                         if (code != EnvelopeChange::Counters)
                             return;
                         for (int node = id; node >= 0;
                              node = data.envelopeList.getEnvelopeById(node)->getParentId()) {
                             const QStringList texts =
                                 envelopeTexts(*data.envelopeList.getEnvelopeById(node));
                             const QList<QStandardItem*>& row = envelopeCopy.rows[node];
                             row[2]->setText(texts[1]);
                             row[3]->setText(texts[2]);
                         }
                     });
    const Clock::time_point copyStart = Clock::now();
    for (int i = 0; i < Changes; ++i)
        change(i);
    const double withCopies = seconds(Clock::now() - copyStart);
    std::printf("amount changes with both panels shown: %.0f edits/s against %.0f edits/s = "
                "%.2f x QStandardItemModel copies told by setText (target %.0f x)\n",
                Changes / withModels, Changes / withCopies, withModels / withCopies, ChangeTarget);

    // 3. Watchdog pass with nothing to report: a first pass records every balance, silenced.
    data.settings.setSetting(BrelvoSettingsBin::App, u"EnvelopeListView.watchdogWarnings"_s, false);
    envelopeView->doIdleAction();
    const Timing pass = timeRuns([&] { envelopeView->doIdleAction(); });
    KvDecimal sink;
    const Timing walk = timeRuns([&] {
        for (const Envelope* e : data.envelopeList.getPreOrder())
            sink += e->getBalance();
    });
    std::printf("watchdog pass over %d envelopes: %.2f ms against %.2f ms = %.2f x a pre-order "
                "walk reading every subtree balance (target %.0f x)%s\n",
                data.envelopeList.getCount(), pass.best * 1e3, walk.best * 1e3,
                pass.best / walk.best, WatchdogTarget, sink == KvDecimal() ? " " : "");
    return 0;
}
