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
// Usage: bench_import [transactions]   (default 500000)

#include "benchstart.h"
#include "budgetgenerator.h"
#include "residentmemory.h"

#include "xcsvreader.h"
#include "ximportrun.h"
#include "xofxreader.h"
#include "xqifreader.h"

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

// The budget as the timed import finds it: generated, and the first statement imported.
struct Prepared
{
    Budget budget;
    int account = -1;
    XImportOptions options;
    int accountRecords = 0;
};

std::unique_ptr<Prepared> prepare(int transactions, std::vector<XImportItem> first)
{
    auto p = std::make_unique<Prepared>();
    Generator generator(p->budget);
    for (int i = 0; i < transactions; ++i)
        p->budget.store.createXItem(generator.next());
    p->account = generator.mainAccount();
    p->options.account = p->budget.accounts.getAccountById(p->account)->getName();
    p->options.envelope = p->budget.envelopes.getRoot().getName();
    XImportRun run(p->budget.store, p->budget.accounts, p->budget.envelopes, p->options,
                   std::move(first), Today);
    run.run();
    for (int xid = 0; xid < p->budget.store.getCount(); ++xid) {
        const XData& d = p->budget.store.getXData(xid);
        p->accountRecords += d.kind != XDataType::Free && d.account == p->account ? 1 : 0;
    }
    return p;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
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
        for (int xid = 0; xid < p->budget.store.getCount(); ++xid) {
            const XData& d = p->budget.store.getXData(xid);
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
        XImportRun run(p->budget.store, p->budget.accounts, p->budget.envelopes, p->options,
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
        const bool balanced =
            p->budget.accounts.getRoot().getBalance() == p->budget.envelopes.getRoot().getBalance();
        ok = ok && balanced;
    }
    return ok ? 0 : 1;
}
