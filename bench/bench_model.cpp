// Builds a budget of a million transactions from a fixed seed and times what a user with
// decades of data waits for: entering the transactions, opening the largest account's register,
// sorting it by payee and searching every memo; it also reports the memory the budget takes.
// Each register figure is also given as a ratio to a plain std::sort of as many (date, id)
// pairs, so the figures can be compared across machines.
//
// Usage: bench_model [transactions]   (default 1000000)

#include "benchstart.h"
#include "budgetgenerator.h"

#include "xfilter.h"
#include "xindex.h"
#include "xsearchreplace.h"

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

// Every record in use: the search runs over an index of the whole store.
class AllRecords final : public XFilter
{
public:
    bool match(const XData& record) const override { return record.kind != XDataType::Free; }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int transactions = startBenchmark(argc, argv, DefaultTransactions);

    const qint64 baselineKiB = peakResidentKiB();
    std::printf("peak resident memory before the model: %lld kB\n", baselineKiB);

    Budget budget;
    Generator generator(budget);

    Clock::duration creating{};
    for (int i = 0; i < transactions; ++i) {
        const XTemplate t = generator.next();
        const Clock::time_point start = Clock::now();
        budget.store.createXItem(t);
        // The program returns to its event loop between a user's entries (an import makes a
        // file's worth at once), where the store lets go of the wrappers it made.
        if (i % EntriesPerTurn == EntriesPerTurn - 1)
            QCoreApplication::processEvents();
        creating += Clock::now() - start;
    }
    const qint64 createdKiB = peakResidentKiB();
    int inUse = 0;
    for (int xid = 0; xid < budget.store.getCount(); ++xid)
        inUse += budget.store.getXData(xid).kind != XDataType::Free ? 1 : 0;
    std::printf("transactions: %d in %d records of %d bytes\n", transactions, inUse,
                int(sizeof(XData)));
    std::printf("create every transaction (XManager::createXItem): %.3f s\n", seconds(creating));
    std::printf("peak resident memory after creation, no register open: %lld kB = %.0f bytes per "
                "transaction (%.0f without the baseline, of which the records alone take %.0f; "
                "target %.0f)\n",
                createdKiB, createdKiB * 1024.0 / transactions,
                (createdKiB - baselineKiB) * 1024.0 / transactions,
                double(inUse) * double(sizeof(XData)) / transactions, BytesTarget);

    // The register of the largest account as it opens: every record of the account, newest
    // first, with running sums of every amount. The default register filter accepts exactly
    // the account's records in use.
    const int account = generator.mainAccount();
    QMap<int, QString> accountNames;
    QMap<int, QString> envelopeNames;
    budget.accounts.getMap(accountNames);
    budget.envelopes.getMap(envelopeNames);
    const XSortContext context{0, accountNames, envelopeNames};
    const XSortInfo byDate{XDataField::Date, Qt::DescendingOrder};
    XIndex reg;
    const Timing registerTime = timeRuns([&] {
        budget.store.refreshXIndex(reg, XSumMode::All, XFilterAccount(account), byDate, context);
    });

    // The yardstick: as many (date, id) pairs, in random order, through std::sort.
    std::vector<std::pair<qint64, int>> shuffled;
    shuffled.reserve(std::size_t(reg.size()));
    for (const XIndexItem& entry : reg)
        shuffled.emplace_back(budget.store.getXData(entry.xid).date.toJulianDay(), entry.xid);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(Seed));
    std::vector<std::pair<qint64, int>> pairs;
    const Timing sortTime =
        timeRuns([&] { std::sort(pairs.begin(), pairs.end()); }, [&] { pairs = shuffled; });
    const double yardstick = sortTime.best;
    std::printf("std::sort of %d (date, id) pairs in random order: %.4f s\n", reg.size(),
                yardstick);
    std::printf("register of the largest account (refreshXIndex, %d entries, date descending, "
                "running sums): %.4f s = %.2f x std::sort (target %.1f x; first run %.4f s = "
                "%.2f x)\n",
                reg.size(), registerTime.best, registerTime.best / yardstick, RegisterTarget,
                registerTime.first, registerTime.first / yardstick);

    XIndex byPayee;
    const Timing payeeTime = timeRuns(
        [&] {
            budget.store.resortXIndex(byPayee, XSumMode::All,
                                      XSortInfo{XDataField::Payee, Qt::AscendingOrder}, context);
        },
        [&] { byPayee = reg; });
    std::printf("register sorted by payee (resortXIndex): %.4f s = %.2f x std::sort (first run "
                "%.4f s)\n",
                payeeTime.best, payeeTime.best / yardstick, payeeTime.first);

    // A search over every memo of the budget whose replacement is the text found, so that
    // every record is searched and none is changed.
    XIndex all;
    budget.store.refreshXIndex(all, XSumMode::None, AllRecords(), XSortInfo{}, XSortContext{});
    XSearchReplaceData search;
    search.memo = true;
    search.searchText = u"rent"_s;
    search.replaceText = u"rent"_s;
    int changed = 0;
    const Timing searchTime = timeRuns([&] { changed += budget.store.searchReplace(all, search); });
    std::printf("search of every memo (searchReplace over %d records, %d changed): %.4f s = "
                "%.2f x std::sort (first run %.4f s)\n",
                all.size(), changed, searchTime.best, searchTime.best / yardstick,
                searchTime.first);

    const bool balanced =
        budget.accounts.getRoot().getBalance() == budget.envelopes.getRoot().getBalance();
    std::printf("accounts and envelopes balance: %s\n", balanced ? "yes" : "NO");
    return balanced && changed == 0 ? 0 : 1;
}
