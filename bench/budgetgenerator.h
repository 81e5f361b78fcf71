#pragma once

// The fixed-seed budget that the benchmarks build: accounts in groups, nested envelopes,
// twenty years of transactions of every kind with a realistic mix, and the clocks and
// memory readings they report with.

#include "account.h"
#include "accountlist.h"
#include "brelvodata.h"
#include "envelope.h"
#include "envelopelist.h"
#include "xfilter.h"
#include "xindex.h"
#include "xitem.h"
#include "xmanager.h"
#include "xsearchreplace.h"
#include "xtemplate.h"
#include "xtemplatelist.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using namespace Qt::StringLiterals;

constexpr quint64 Seed = 0x5EED2024u;
constexpr int DefaultTransactions = 1'000'000;
constexpr int AccountGroups = 6;
constexpr int Accounts = 40;
constexpr int Envelopes = 300;
constexpr int Years = 20;
constexpr int Texts = 2000; // distinct payees, memos and codes each
// Transactions made between two returns to the event loop, as a large import makes them.
constexpr int EntriesPerTurn = 1000;
// The register limits that the store's own index building should stay within, as a multiple
// of sorting the same number of (date, id) pairs, and the memory a transaction may take.
constexpr double RegisterTarget = 3.0;
constexpr double BytesTarget = 600.0;

using Clock = std::chrono::steady_clock;

inline double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The peak resident set of this process in kB, or -1 where /proc is not available.
inline qint64 peakResidentKiB()
{
    // Read line by line: the file reports a size of 0, so size-based reads see nothing.
    std::ifstream status("/proc/self/status");
    std::string text;
    while (std::getline(status, text)) {
        if (text.rfind("VmHWM:", 0) == 0)
            return std::stoll(text.substr(6));
    }
    return -1;
}

class Random final
{
public:
    explicit Random(quint64 seed)
        : m_engine(seed)
    {
    }
    int below(int n) { return int(m_engine() % quint64(n)); }
    bool chance(int perMille) { return below(1000) < perMille; }
    template <typename T>
    const T& pick(const std::vector<T>& list)
    {
        return list[std::size_t(below(int(list.size())))];
    }
    std::mt19937_64& engine() { return m_engine; }

private:
    std::mt19937_64 m_engine;
};

// The real document with its own connections, on no platform settings store, with short names
// for its members.
struct Budget
{
    // A document of its own.
    Budget()
        : m_own(std::make_unique<BrelvoData>(BrelvoSettings::memoryOnly()))
        , document(*m_own)
    {
    }
    // The budget built in another's document (a main window's).
    explicit Budget(BrelvoData& other)
        : document(other)
    {
    }
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

private:
    std::unique_ptr<BrelvoData> m_own;

public:
    BrelvoData& document;
    XManager& store = document.xManager;
    EnvelopeList& envelopes = document.envelopeList;
    AccountList& accounts = document.accountList;
    XTemplateList& templates = document.templateList;
};

// The size of a generated budget's trees: accounts spread over their groups, envelopes in three
// levels (top envelopes, middle envelopes below them, the rest below the middle ones).
struct Shape
{
    int accountGroups = AccountGroups;
    int accounts = Accounts;
    int envelopes = Envelopes;
    int topEnvelopes = 20;
    int middleEnvelopes = 160;
};

// The generated budget: its trees, the texts its transactions draw from, and the maker of one
// transaction's template after another.
class Generator final
{
public:
    explicit Generator(Budget& budget, const Shape& shape = {})
        : Generator(budget.document, shape)
    {
    }
    // The same over any document (a main window's, say).
    explicit Generator(BrelvoData& document, const Shape& shape = {})
        : m_accountList(document.accountList)
        , m_envelopeList(document.envelopeList)
        , m_shape(shape)
        , m_random(Seed)
    {
        makeTexts();
        makeAccounts();
        makeEnvelopes();
    }

    int mainAccount() const { return m_accounts.front(); }

    // The next transaction: mostly simple purchases and incomes, some transfers between
    // accounts and between envelopes, some account splits (paychecks and shared purchases,
    // with envelope lines and transfer lines) and envelope splits (reallocations).
    XTemplate next()
    {
        const int roll = m_random.below(1000);
        if (roll < 880)
            return simple();
        if (roll < 920)
            return accountTransfer();
        if (roll < 950)
            return envelopeTransfer();
        if (roll < 980)
            return accountSplit();
        return envelopeSplit();
    }

private:
    void makeTexts()
    {
        static const char* const shops[] = {"Market", "Fuel",     "Pharmacy", "Cafe",
                                            "Books",  "Hardware", "Clinic",   "Grocer"};
        static const char* const words[] = {"weekly", "rent",  "refund", "gift", "repair",
                                            "school", "lunch", "fees",   "trip", "insurance"};
        for (int i = 0; i < Texts; ++i) {
            m_payees.push_back(u"%1 %2 #%3"_s.arg(QString::fromLatin1(shops[i % 8]))
                                   .arg(QChar(u'A' + (i / 8) % 26))
                                   .arg(i));
            m_memos.push_back(i % 5 == 0 ? QString()
                                         : u"%1 %2 %3"_s.arg(QString::fromLatin1(words[i % 10]))
                                               .arg(QString::fromLatin1(words[(i / 10) % 10]))
                                               .arg(i));
            m_codes.push_back(i % 4 == 0 ? u"ATM"_s : QString::number(1000 + i));
        }
    }

    void makeAccounts()
    {
        AccountList& list = m_accountList;
        std::vector<int> groups;
        for (int g = 0; g < m_shape.accountGroups; ++g) {
            const int id = list.insertAccount(0, AccountType::Group, g);
            list.getAccountById(id)->setName(u"Group %1"_s.arg(g + 1));
            groups.push_back(id);
        }
        for (int a = 0; a < m_shape.accounts; ++a) {
            const int group = groups[std::size_t(a % m_shape.accountGroups)];
            const int row = list.getAccountById(group)->getChildCount();
            const int id = list.insertAccount(group, AccountType(a % 6), row);
            list.getAccountById(id)->setName(u"Account %1"_s.arg(a + 1));
            m_accounts.push_back(id);
        }
    }

    void makeEnvelopes()
    {
        EnvelopeList& list = m_envelopeList;
        std::vector<int> top;
        std::vector<int> middle;
        const auto add = [&](int parent) {
            const int id =
                list.insertEnvelope(parent, list.getEnvelopeById(parent)->getChildCount());
            list.getEnvelopeById(id)->setName(u"Envelope %1"_s.arg(id));
            m_envelopes.push_back(id);
            return id;
        };
        for (int i = 0; i < m_shape.topEnvelopes; ++i)
            top.push_back(add(0));
        for (int i = 0; i < m_shape.middleEnvelopes; ++i)
            middle.push_back(add(m_random.pick(top)));
        while (int(m_envelopes.size()) < m_shape.envelopes)
            add(m_random.pick(middle));
    }

    // Four in ten transactions are on the main account, the rest spread over the others.
    int account() { return m_random.chance(400) ? mainAccount() : m_random.pick(m_accounts); }

    int otherAccount(int account)
    {
        int other = account;
        while (other == account)
            other = m_random.pick(m_accounts);
        return other;
    }

    int otherEnvelope(int envelope)
    {
        int other = envelope;
        while (other == envelope)
            other = m_random.pick(m_envelopes);
        return other;
    }

    QDate date() { return QDate(2005, 1, 1).addDays(m_random.below(Years * 365)); }

    // Older transactions are mostly cleared; some are still pending or uncleared.
    int status()
    {
        const int roll = m_random.below(100);
        return roll < 85 ? 3 : (roll < 90 ? 2 : 1);
    }

    KvDecimal payment(int maxCents) { return KvDecimal::fromCount(-1 - m_random.below(maxCents)); }

    void texts(XTemplate& t)
    {
        t.payee = m_random.pick(m_payees);
        t.memo = m_random.pick(m_memos);
        t.code = m_random.chance(300) ? m_random.pick(m_codes) : QString();
    }

    XTemplate simple()
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = account();
        t.envelope = m_random.pick(m_envelopes);
        t.date = date();
        t.accountStatus = status();
        t.envelopeStatus = status();
        t.amount = m_random.chance(100) ? -payment(500000) : payment(30000);
        texts(t);
        return t;
    }

    XTemplate accountTransfer()
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.account = account();
        t.account2 = otherAccount(t.account);
        t.amount = payment(200000);
        t.date = date();
        t.date2 = t.date.addDays(m_random.below(4)); // the deposit follows the payment
        t.accountStatus = status();
        t.accountStatus2 = status();
        texts(t);
        t.payee2 = t.payee;
        t.memo2 = t.memo;
        return t;
    }

    XTemplate envelopeTransfer()
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.envelope = m_random.pick(m_envelopes);
        t.envelope2 = otherEnvelope(t.envelope);
        t.amount = payment(50000);
        t.date = date();
        t.date2 = t.date;
        t.envelopeStatus = status();
        t.envelopeStatus2 = status();
        texts(t);
        t.payee2 = t.payee;
        return t;
    }

    XTemplate accountSplit()
    {
        XTemplate t;
        t.type = XTemplateType::ActMult;
        t.account = account();
        t.date = date();
        t.accountStatus = status();
        texts(t);
        // A paycheck shared out among envelopes and savings accounts, or a purchase split
        // among envelopes.
        const bool income = m_random.chance(500);
        const int lines = 2 + m_random.below(5);
        for (int i = 0; i < lines; ++i) {
            XTemplate l;
            const KvDecimal part = income ? -payment(100000) : payment(20000);
            if (i > 0 && m_random.chance(250)) {
                l.type = XTemplateType::ActMultKidXfer;
                l.account = otherAccount(t.account);
                l.accountStatus = status();
            } else {
                l.type = XTemplateType::ActMultKid;
                l.envelope = m_random.pick(m_envelopes);
                l.envelopeStatus = status();
            }
            l.amount = part;
            l.payee = m_random.pick(m_payees);
            t.amount += part;
            t.actLines.append(l);
        }
        return t;
    }

    XTemplate envelopeSplit()
    {
        XTemplate t;
        t.type = XTemplateType::EnvMult;
        t.envelope = m_random.pick(m_envelopes);
        t.date = date();
        t.envelopeStatus = status();
        texts(t);
        const int lines = 2 + m_random.below(4);
        for (int i = 0; i < lines; ++i) {
            XTemplate l;
            l.type = XTemplateType::EnvMultKidXfer;
            l.envelope = otherEnvelope(t.envelope);
            l.envelopeStatus = status();
            l.amount = payment(20000);
            l.payee = m_random.pick(m_payees);
            t.amount += l.amount;
            t.envLines.append(l);
        }
        return t;
    }

    AccountList& m_accountList;
    EnvelopeList& m_envelopeList;
    Shape m_shape;
    Random m_random;
    std::vector<int> m_accounts;
    std::vector<int> m_envelopes; // every envelope but the root
    std::vector<QString> m_payees;
    std::vector<QString> m_memos;
    std::vector<QString> m_codes;
};

// The first of a few runs of an operation and the best of them; prepare, when given, runs
// untimed before each run.
struct Timing
{
    double first = 0;
    double best = 0;
};

template <typename Run, typename Prepare = void (*)()>
Timing timeRuns(
    Run run, Prepare prepare = [] {})
{
    constexpr int Runs = 5;
    Timing timing;
    for (int i = 0; i < Runs; ++i) {
        prepare();
        const Clock::time_point start = Clock::now();
        run();
        const double s = seconds(Clock::now() - start);
        if (i == 0)
            timing.first = timing.best = s;
        timing.best = std::min(timing.best, s);
    }
    return timing;
}

} // namespace bench
