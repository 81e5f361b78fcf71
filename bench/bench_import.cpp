// Times importing a bank statement into a large budget, without any dialog: reading the file,
// pairing its lines with the account's transactions, unmarking the ones it no longer lists,
// guessing envelopes and creating the new transactions.
//
// The budget is the benchmarks' generated one with about 500,000 transactions, the imported
// account holding about 200,000 of them. A first statement of 10,000 new lines is imported
// untimed, so that records carry import signatures. Then a second statement of 10,000 lines is
// imported and timed, as CSV, OFX and QIF in turn, each into a fresh copy of that state: half of
// its lines are lines of the first statement again (they pair with the records it made), half
// are new, with payees the first statement made known. Every figure is also given as a ratio
// to a plain std::sort of as many (date, id) pairs as the account's records and the lines.
//
// Last, the CSV statement is imported into the budget in a main window (offscreen, both tree
// panels attached), once with no register open and once with the imported account's register
// and the root envelope's register open as tabs, as a user keeps them. The import with the
// registers open, until the window has caught up, is given against the import with none open
// plus one build of each of the two registers, all measured in the same run.
//
// Usage: bench_import [transactions]   (default 500000)

#include "benchstart.h"
#include "budgetgenerator.h"
#include "residentmemory.h"

#include "maintabview.h"
#include "mainwindow.h"
#include "xcsvreader.h"
#include "ximportrun.h"
#include "xmodel.h"
#include "xofxreader.h"
#include "xqifreader.h"
#include "xregisterview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

constexpr int DefaultBudget = 500'000;
constexpr int StatementLines = 10'000;
constexpr int BankPayees = 600;
constexpr double SecondsTarget = 1.0;
// The import with registers open, against the import with none open plus one build of each.
constexpr double OpenRegistersTarget = 1.5;
const QDate Today(2024, 12, 31);

// The payees a bank writes: a card purchase at one of a few hundred places.
QString bankPayee(int i)
{
    static const char* const kinds[] = {"POS", "DEBIT CARD", "ACH", "CHECKCARD"};
    static const char* const places[] = {"MARKET", "FUEL STOP", "PHARMACY", "CAFE",
                                         "BOOKS",  "HARDWARE",  "CLINIC",   "GROCER"};
    return u"%1 %2 %3 STORE %4"_s.arg(QLatin1String(kinds[i % 4]), QLatin1String(places[i % 8]))
        .arg(i / 8)
        .arg(i % 13);
}

// The two statements: the first all new lines, the second half of them again and half new
// lines with known payees.
struct Statements
{
    std::vector<XImportItem> first;
    std::vector<XImportItem> second;
};

Statements makeStatements()
{
    Random random(Seed ^ 0x1A2B3C);
    const QDate start = Today.addDays(-120);
    const auto newLine = [&] {
        XImportItem l;
        l.date = start.addDays(random.below(118));
        l.payee = bankPayee(random.below(BankPayees));
        // Amounts of the bank's own, so new lines seldom meet a typed transaction.
        l.amount = KvDecimal::fromCount(random.chance(50) ? 100000 + random.below(400000)
                                                          : -(30001 + random.below(90000)));
        return l;
    };
    Statements s;
    for (int i = 0; i < StatementLines; ++i)
        s.first.push_back(newLine());
    // Half of the first statement's lines, each once, and as many new ones.
    std::vector<std::size_t> again(s.first.size());
    std::iota(again.begin(), again.end(), std::size_t(0));
    std::shuffle(again.begin(), again.end(), random.engine());
    for (int i = 0; i < StatementLines; ++i)
        s.second.push_back(i % 2 == 0 ? s.first[again[std::size_t(i / 2)]] : newLine());
    // A statement is in date order.
    const auto byDate = [](const XImportItem& a, const XImportItem& b) {
        return a.date < b.date;
    };
    std::stable_sort(s.first.begin(), s.first.end(), byDate);
    std::stable_sort(s.second.begin(), s.second.end(), byDate);
    return s;
}

QByteArray amountText(const KvDecimal& amount)
{
    return amount.toString(0).toLatin1();
}

QByteArray asCsv(const std::vector<XImportItem>& lines)
{
    QByteArray out = "Date,Description,Amount\r\n";
    for (const XImportItem& l : lines)
        out += l.date.toString(u"MM/dd/yyyy"_s).toLatin1() + ',' + l.payee.toLatin1() + ',' +
               amountText(l.amount) + "\r\n";
    return out;
}

QByteArray asOfx(const std::vector<XImportItem>& lines)
{
    QByteArray out = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nENCODING:USASCII\r\n"
                     "CHARSET:1252\r\n\r\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>\r\n";
    for (const XImportItem& l : lines)
        out += "<STMTTRN>\r\n<TRNTYPE>" + QByteArray(l.amount < KvDecimal() ? "DEBIT" : "CREDIT") +
               "\r\n<DTPOSTED>" + l.date.toString(u"yyyyMMdd"_s).toLatin1() +
               "120000[-5:EST]\r\n<TRNAMT>" + amountText(l.amount) + "\r\n<NAME>" +
               l.payee.toLatin1() + "\r\n</STMTTRN>\r\n";
    return out + "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";
}

QByteArray asQif(const std::vector<XImportItem>& lines)
{
    QByteArray out = "!Type:Bank\r\n";
    for (const XImportItem& l : lines)
        out += 'D' + l.date.toString(u"MM/dd/yyyy"_s).toLatin1() + "\r\nT" + amountText(l.amount) +
               "\r\nP" + l.payee.toLatin1() + "\r\n^\r\n";
    return out;
}

// The budget as the timed import finds it: generated, and the first statement imported; in a
// document of its own, or in a main window's (shown offscreen).
struct Prepared
{
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Budget> budget;
    int account = -1;
    XImportOptions options;
    int accountRecords = 0;

    // Ends with the window, which must not ask about the unsaved document.
    ~Prepared()
    {
        if (window)
            window->data.setModified(false);
    }
};

std::unique_ptr<Prepared> prepare(int transactions, std::vector<XImportItem> first,
                                  bool inWindow = false)
{
    auto p = std::make_unique<Prepared>();
    if (inWindow) {
        p->window = std::make_unique<MainWindow>();
        p->window->resize(1400, 900);
        p->budget = std::make_unique<Budget>(p->window->data);
    } else {
        p->budget = std::make_unique<Budget>();
    }
    Budget& budget = *p->budget;
    Generator generator(budget);
    for (int i = 0; i < transactions; ++i) {
        budget.store.createXItem(generator.next());
        if (inWindow && i % EntriesPerTurn == EntriesPerTurn - 1)
            QCoreApplication::processEvents();
    }
    p->account = generator.mainAccount();
    p->options.account = budget.accounts.getAccountById(p->account)->getName();
    p->options.envelope = budget.envelopes.getRoot().getName();
    XImportRun run(budget.store, budget.accounts, budget.envelopes, p->options, std::move(first),
                   Today);
    run.run();
    for (int xid = 0; xid < budget.store.getCount(); ++xid) {
        const XData& d = budget.store.getXData(xid);
        p->accountRecords += d.kind != XDataType::Free && d.account == p->account ? 1 : 0;
    }
    if (inWindow) {
        p->window->show();
        QCoreApplication::processEvents();
    }
    return p;
}

// Whether the register lists what a build over the whole store lists, with the same sums.
bool listsAsBuilt(XManager& store, const XRegisterView& page)
{
    XIndex whole;
    store.refreshXIndex(whole, page.config.getSumMode(), page.config, page.config.getSortInfo(),
                        XSortContext());
    const XIndex& listed = page.model->getXIndex();
    if (listed.size() != whole.size())
        return false;
    for (int row = 0; row < whole.size(); ++row) {
        if (listed[row].xid != whole[row].xid || listed[row].sum != whole[row].sum)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    useOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int transactions = startBenchmark(argc, argv, DefaultBudget);
    // Month-first dates, as the statements are written.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const Statements statements = makeStatements();

    struct Format
    {
        const char* name;
        QByteArray (*write)(const std::vector<XImportItem>&);
        std::function<std::vector<XImportItem>(const QString&)> read;
    };
    const Format formats[] = {
        {"csv", asCsv,
         [](const QString& path) {
             return XCSVReader().parse(path, false, Today);
         }},
        {"ofx", asOfx,
         [](const QString& path) {
             return XOFXReader::parse(path, Today);
         }},
        {"qif", asQif,
         [](const QString& path) {
             return XQIFReader::parse(path, false, Today);
         }},
    };

    bool ok = true;
    for (const Format& format : formats) {
        // Both statements go through the format's reader, as they would from the bank.
        const QString suffix = u"."_s + QLatin1String(format.name);
        const QString firstPath = dir.filePath(u"first"_s + suffix);
        const QString path = dir.filePath(u"second"_s + suffix);
        for (const auto& [file, lines] :
             {std::pair{firstPath, &statements.first}, std::pair{path, &statements.second}}) {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(format.write(*lines)) < 0)
                return 1;
        }
        const std::unique_ptr<Prepared> p = prepare(transactions, format.read(firstPath));
        const qint64 fileKiB = QFileInfo(path).size() / 1024;

        // The yardstick: as many (date, id) pairs as the account's records and the lines, in
        // random order, through std::sort.
        std::vector<std::pair<qint64, int>> shuffled;
        for (int xid = 0; xid < p->budget->store.getCount(); ++xid) {
            const XData& d = p->budget->store.getXData(xid);
            if (d.kind != XDataType::Free && d.account == p->account)
                shuffled.emplace_back(d.date.toJulianDay(), xid);
        }
        for (int i = 0; i < StatementLines; ++i)
            shuffled.emplace_back(statements.second[std::size_t(i)].date.toJulianDay(), -i);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(Seed));
        std::vector<std::pair<qint64, int>> pairs;
        const double yardstick =
            timeRuns([&] { std::sort(pairs.begin(), pairs.end()); }, [&] { pairs = shuffled; })
                .best;
        shuffled = {};
        pairs = {};

        const qint64 residentBefore = residentKiB();
        resetPeak();
        const Clock::time_point start = Clock::now();
        std::vector<XImportItem> lines = format.read(path);
        const Clock::time_point read = Clock::now();
        XImportRun run(p->budget->store, p->budget->accounts, p->budget->envelopes, p->options,
                       std::move(lines), Today);
        run.match();
        const Clock::time_point matched = Clock::now();
        run.unclear();
        const Clock::time_point uncleared = Clock::now();
        run.create();
        const Clock::time_point created = Clock::now();
        const qint64 peakKiB = peakResidentKiB();

        const XImportResult& r = run.result();
        const double total = seconds(created - start);
        const double guessing = r.guessSeconds;
        std::printf("%s statement: %d lines (%lld kB) into an account of %d of %d transactions: "
                    "%d paired, %d created, %d unmarked\n",
                    format.name, int(run.lines().size()), fileKiB, p->accountRecords, transactions,
                    r.paired, r.created, r.uncleared);
        std::printf("  read %.4f s, match %.4f s (%lld pairs scored), unclear %.4f s, guess "
                    "%.4f s, create %.4f s\n",
                    seconds(read - start), seconds(matched - read), r.pairsScored,
                    seconds(uncleared - matched), guessing,
                    seconds(created - uncleared) - guessing);
        std::printf("  peak memory grew by %lld kB (%.0f bytes a line, the new records "
                    "included)\n",
                    peakKiB - residentBefore,
                    double(peakKiB - residentBefore) * 1024.0 / double(StatementLines));
        std::printf("  std::sort of %zu (date, id) pairs in random order: %.4f s\n",
                    std::size_t(p->accountRecords) + StatementLines, yardstick);
        std::printf("import of a %s statement (read, match, unclear, guess, create): %.4f s = "
                    "%.1f x std::sort (target %.1f x, that is %.1f s)\n",
                    format.name, total, total / yardstick, SecondsTarget / yardstick,
                    SecondsTarget);
        ok = ok && total <= SecondsTarget && r.paired >= StatementLines / 2;
        const bool balanced = p->budget->accounts.getRoot().getBalance() ==
                              p->budget->envelopes.getRoot().getBalance();
        ok = ok && balanced;
    }

    // The CSV statement again, into the budget in a main window: with no register open, then
    // with the account's register and the root envelope's register open. Each import runs
    // until the window has handled what it set off.
    const Format& csv = formats[0];
    const QString firstCsv = dir.filePath(u"first.csv"_s);
    const QString secondCsv = dir.filePath(u"second.csv"_s);
    const auto importInto = [&](Prepared& p) {
        const Clock::time_point start = Clock::now();
        XImportRun run(p.budget->store, p.budget->accounts, p.budget->envelopes, p.options,
                       csv.read(secondCsv), Today);
        run.run();
        QCoreApplication::processEvents();
        return seconds(Clock::now() - start);
    };
    double noneOpen = 0;
    {
        const std::unique_ptr<Prepared> p = prepare(transactions, csv.read(firstCsv), true);
        noneOpen = importInto(*p);
    }
    const std::unique_ptr<Prepared> p = prepare(transactions, csv.read(firstCsv), true);
    MainTabView& tabs = *p->window->tabView;
    tabs.openAccountView(p->account, 0);
    QCoreApplication::processEvents();
    auto* accountPage = static_cast<XRegisterView*>(tabs.currentWidget());
    tabs.openEnvelopeView(0, 0);
    QCoreApplication::processEvents();
    auto* rootPage = static_cast<XRegisterView*>(tabs.currentWidget());
    double builds = 0;
    for (XRegisterView* page : {accountPage, rootPage}) {
        builds += timeRuns([&] {
                      page->model->invalidate(true);
                      QCoreApplication::processEvents();
                  }).best;
    }
    const int accountRows = accountPage->model->listedCount();
    const int rootRows = rootPage->model->listedCount();
    const double withOpen = importInto(*p);
    const double yardstick = noneOpen + builds;
    std::printf("csv statement into the budget in a main window: with no register open %.4f s; "
                "one build of the account's register (%d rows) and of the root envelope's "
                "register (%d rows) %.4f s\n",
                noneOpen, accountRows, rootRows, builds);
    std::printf("import of a csv statement with the account's and the root envelope's registers "
                "open: %.4f s = %.2f x the same import with none open plus one build of each "
                "register, %.4f s (target %.1f x)\n",
                withOpen, withOpen / yardstick, yardstick, OpenRegistersTarget);
    const bool caughtUp =
        listsAsBuilt(p->budget->store, *accountPage) && listsAsBuilt(p->budget->store, *rootPage);
    std::printf("  both registers list what a build lists, with the same sums: %s\n",
                caughtUp ? "yes" : "NO");
    ok = ok && caughtUp && withOpen <= OpenRegistersTarget * yardstick;
    return ok ? 0 : 1;
}
