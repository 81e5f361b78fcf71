// A seeded random history of a whole budget: trees grow and shrink, transactions of every kind
// are created, edited field by field, rewritten into other shapes and deleted. After every step
// the two trees must agree with a recount of the store and with each other, and the store's
// records must keep the rules that tie transfer sides and split lines together. A failure names
// the seed and the step, so the history can be replayed.

#include "account.h"
#include "accountlist.h"
#include "brelvodata.h"
#include "envelope.h"
#include "envelopelist.h"
#include "wiredbudget.h"
#include "xitem.h"
#include "xmanager.h"
#include "xtemplate.h"
#include "xtemplatelist.h"

#include <QHash>
#include <QObject>
#include <QtTest>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The real document (on no platform settings store), so the history runs through the program's
// own wiring, and a count of the store's announcements to prove a refusal silent.
struct Budget
{
    // Declared before the references below, which bind to its members: members are initialised in
    // the order of declaration, so the document must stay first.
    BrelvoData document{BrelvoSettings::memoryOnly()};
    XManager& store = document.xManager;
    EnvelopeList& envelopes = document.envelopeList;
    AccountList& accounts = document.accountList;
    XTemplateList& templates = document.templateList;
    // Counts signals of all three kinds together. Only the difference between two readings
    // matters: refusedSilently() reads it before and after a change and expects the same number.
    int storeSignals = 0;

    // The lambdas capture this, so a Budget has to stay where it was built. History holds one as a
    // plain member and is itself a local of the test, which keeps the address fixed for the whole
    // run.
    Budget()
    {
        QObject::connect(&store, &XManager::xItemChanged, &store, [this] { ++storeSignals; });
        QObject::connect(&store, &XManager::xItemCreated, &store, [this] { ++storeSignals; });
        QObject::connect(&store, &XManager::xItemDeleted, &store, [this] { ++storeSignals; });
    }
};

// How a history is drawn: the size the trees may reach, how envelopes nest, and the weight of
// each kind of step.
enum Op
{
    // The order of the enumerators is shared: it indexes Profile::weights, the names in opName(),
    // m_done and the weight lists of the test rows. A new kind goes before OpCount and needs an
    // entry in each of those places and a case in runOp().
    AddAccount,
    AddEnvelope,
    CreateTransaction,
    CreateFromTemplate,
    SetField,
    Rewrite,
    DeleteTransaction,
    DeleteAccount,
    DeleteEnvelope,
    // The number of kinds, not a kind itself. It sizes the arrays, and run() does not draw it
    // because its pick stays below the sum of the weights.
    OpCount
};

// The limits and weights of one history. The weights must not be negative and must add up to more
// than zero: with a sum of zero the loop in run() that turns a number into a step would find no
// entry to stop at.
struct Profile
{
    // Counts plain accounts only. Groups are left out, but addAccount() makes a group only
    // together with an account inside it, so this limit also holds back new groups.
    int maxAccounts = 10;
    // Counts the root envelope too, so a limit of 5 leaves room for four others, which is just
    // what the opening of a history adds.
    int maxEnvelopes = 16;
    bool deepNesting = false; // a new envelope goes under the newest one
    std::array<int, OpCount> weights{};
};

// The argument must lie in 0 to OpCount - 1; it indexes the table unchecked.
const char* opName(int op)
{
    static const char* const names[OpCount] = {
        "add account",          "add envelope",   "create transaction",
        "create from template", "set field",      "rewrite",
        "delete transaction",   "delete account", "delete envelope"};
    return names[op];
}

// What one node holds by itself, without its children, in cents. own() derives it from the tree
// and check() adds it up from the records. The zero defaults matter: they stand for a node on
// which no record is booked.
struct Figures
{
    int count = 0;
    qint64 balance = 0;
    // The part of the balance whose status on this side is anything but 1.
    qint64 cleared = 0;
};

// Draws and runs one history on its own Budget. Every choice comes from m_rng, so the number and
// order of the draws are part of what a seed means: an added or removed draw changes all later
// steps. Each step returns an empty text when it went well or had nothing to do, and otherwise the
// problem; only a step really carried out raises its counter in m_done.
class History
{
public:
    History(quint32 seed, const Profile& profile)
        : m_seed(seed)
        , m_rng(seed)
        , m_profile(profile)
    {
    }

    // Runs the history; empty when every step kept the budget sound, otherwise what went wrong
    // and where.
    QString run(int steps)
    {
        // The opening is step 0. It gives three accounts and four envelopes beside the root, so
        // transfers and splits have nodes to work with from step 1. No groups are made yet, so the
        // accounts land directly under the root. These additions count in m_done like later ones.
        try {
            m_step = 0;
            m_op = QStringLiteral("opening");
            QString problem;
            for (int i = 0; i < 3 && problem.isEmpty(); ++i)
                problem = addAccount(false);
            for (int i = 0; i < 4 && problem.isEmpty(); ++i)
                problem = addEnvelope();
            // A start that is already unsound would otherwise be blamed on step 1.
            if (problem.isEmpty())
                problem = check();
            if (!problem.isEmpty())
                return where(problem);
        } catch (const QString& message) {
            return where(u"unexpected failure: "_s + message);
        }

        // The weights need not add up to 100; the draw is made over their sum.
        int total = 0;
        for (int w : m_profile.weights)
            total += w;
        for (m_step = 1; m_step <= steps; ++m_step) {
            // Walks the weights until the number falls inside one. With 3, 4, 30, 5, 30, 12, 12,
            // 1, 1 the sum is 98; a pick of 40 becomes 37, 33, then 3, which is below 5, so op is
            // 3, a creation from a template. A weight of 0 is stepped over, as pick is never below
            // it.
            int pick = below(total);
            int op = 0;
            while (pick >= m_profile.weights[op])
                pick -= m_profile.weights[op++];
            // Starts the description afresh for each step. The steps append ids and kinds to it
            // before they touch the store, so that even a change that throws is reported with its
            // details.
            m_op = QString::fromLatin1(opName(op));
            // The store refuses a change by throwing a QString. Steps that expect a refusal catch
            // it in refusedSilently(), so a message that arrives here came from a change that
            // should have been accepted. Exceptions of other types pass through.
            try {
                QString problem = runOp(op);
                if (problem.isEmpty())
                    problem = check();
                if (!problem.isEmpty())
                    return where(problem);
            } catch (const QString& message) {
                return where(u"unexpected failure: "_s + message);
            }
        }
        // A step may return without doing anything, for example at a size limit or on an empty
        // store. Without this count a history that skipped all steps of a kind would pass
        // unnoticed. It also means that steps must be large enough for the rarest weighted kind to
        // succeed once.
        for (int op = 0; op < OpCount; ++op)
            if (m_profile.weights[op] > 0 && m_done[op] == 0)
                return u"the history never managed a step of kind \"%1\""_s.arg(
                    QString::fromLatin1(opName(op)));
        // The same guard for the refusals: at least one id of a missing node, a group or the root
        // must have been tried.
        if (m_badIds == 0)
            return u"the history never drew an id the store must refuse"_s;
        return {};
    }

private:
    // The two texts are put in by one arg() call, after the numbers. Chained calls would take a
    // "%1" inside the operation or the problem for a placeholder.
    QString where(const QString& problem) const
    {
        return u"seed %1, step %2 (%3): %4"_s.arg(m_seed).arg(m_step).arg(m_op, problem);
    }

    // ------------------------------------------------------------------ random choices

    int below(int n) { return n <= 0 ? 0 : int(m_rng() % quint32(n)); }
    // Draws one number whatever the percentage; 0 never holds and 100 always does. Where it stands
    // behind && or ||, whether the draw is made at all depends on the condition before it.
    bool chance(int percent) { return below(100) < percent; }
    template <typename T>
    T pickFrom(const QList<T>& list)
    {
        // The list must not be empty: below(0) gives 0, and there is no element 0 to return.
        // Callers rely on the root envelope, the root group and the last plain account being
        // there, or test first.
        return list.at(below(int(list.size())));
    }

    // Counts 0 to 7299 days from a fixed start instead of from today, so a seed gives the same
    // dates whenever it is replayed.
    QDate randomDate() { return QDate(2004, 1, 1).addDays(below(20 * 365)); }

    // One in twenty amounts is zero, which has neither a paying nor a receiving side and so
    // escapes the rules that go by sign. Of the others four in five lie between 1 and 20000 cents
    // and the rest reach 5000000; three in five are negative. A draw of 1249 in the small range
    // gives 1250 or -1250.
    qint64 randomCents()
    {
        if (chance(5))
            return 0;
        const qint64 magnitude = chance(80) ? 1 + below(20000) : 1 + below(5000000);
        return chance(60) ? -magnitude : magnitude;
    }

    // 1 to 3. Status 1 is the one that check() leaves out of the cleared balance.
    int randomStatus() { return 1 + below(3); }

    // The list holds a name in two spellings that differ only in case, and an empty one. The bound
    // in below(8) must follow the number of entries. The overlong text is expected back cut to
    // XData::TextSize - 1 units, see shapeMismatch() and readBack().
    QString randomPayee()
    {
        static const char* const payees[] = {"Corner Shop", "Landlord", "Payroll", "Fuel Stop",
                                             "Pharmacy",    "grocer",   "GROCER",  ""};
        if (chance(3))
            return QString(70, u'p'); // longer than a record holds
        return QString::fromLatin1(payees[below(8)]);
    }

    // Half of the ordinary memos are empty. For splits the memo is not compared afterwards;
    // shapeMismatch() looks at it for simple transactions and transfers only.
    QString randomMemo()
    {
        if (chance(3))
            return QString(66, u'm');
        return chance(50) ? QString() : u"memo %1"_s.arg(below(1000));
    }

    // The draws 3 and 4 both fall to the default, so two codes in five are numbers from 1000 to
    // 9999. The overlong one must come back cut to XData::CodeSize - 1 units.
    QString randomCode()
    {
        switch (below(5)) {
        case 0:
            return QString();
        case 1:
            return u"ATM"_s;
        case 2:
            return u"12345678901234567890"_s; // longer than a code holds
        default:
            return QString::number(1000 + below(9000));
        }
    }

    // ------------------------------------------------------------------ the trees

    void collect(const Account& node, QList<int>& plain, QList<int>& groups,
                 QList<int>& leaves) const
    {
        (node.isGroup() ? groups : plain).append(node.getId());
        // Leaves are the nodes deleteAccount() may pick: plain accounts and also empty groups, but
        // not the root, whose id is 0.
        if (node.getChildCount() == 0 && node.getId() != 0)
            leaves.append(node.getId());
        for (int row = 0; row < node.getChildCount(); ++row)
            collect(*node.getChildByIndex(row), plain, groups, leaves);
    }

    // Does not come back empty once the opening is done, because deleteAccount() spares the last
    // plain account. The template makers and validValue() pick from it without asking.
    QList<int> plainAccounts() const
    {
        QList<int> plain, groups, leaves;
        collect(m_b.accounts.getRoot(), plain, groups, leaves);
        return plain;
    }

    // Unlike on the account side, the root belongs in the list: it is an envelope that money can
    // be booked on. So the list has at least one entry.
    void collect(const Envelope& node, QList<int>& ids) const
    {
        ids.append(node.getId());
        for (int row = 0; row < node.getChildCount(); ++row)
            collect(*node.getChildByIndex(row), ids);
    }

    QList<int> allEnvelopes() const
    {
        QList<int> ids;
        collect(m_b.envelopes.getRoot(), ids);
        return ids;
    }

    // Gives -1 when there is no other id. As -1 is also the mark of an empty side in templates and
    // records, a caller that needs a second node must make sure beforehand that there is one.
    int otherThan(const QList<int>& ids, int id)
    {
        QList<int> others = ids;
        others.removeAll(id);
        return others.isEmpty() ? -1 : pickFrom(others);
    }

    // Adds one plain account under a random group, the root included. With mayMakeGroup one call
    // in four first makes a new group there and puts the account inside it. At the size limit it
    // does nothing and does not count as done.
    QString addAccount(bool mayMakeGroup)
    {
        QList<int> plain, groups, leaves;
        collect(m_b.accounts.getRoot(), plain, groups, leaves);
        if (plain.size() >= m_profile.maxAccounts)
            return {};
        int parent = pickFrom(groups);
        if (mayMakeGroup && chance(25)) {
            const Account* p = m_b.accounts.getAccountById(parent);
            // The new group replaces parent, so the account below goes into it. The row is drawn
            // from 0 to the child count inclusive; the last value appends.
            parent = m_b.accounts.insertAccount(parent, AccountType::Group,
                                                below(p->getChildCount() + 1));
            m_b.accounts.getAccountById(parent)->setName(u"Group %1"_s.arg(parent));
        }
        // Looked up again, since parent may by now be the new group, with a child count of its
        // own.
        const Account* p = m_b.accounts.getAccountById(parent);
        const int id = m_b.accounts.insertAccount(parent, AccountType(below(6)),
                                                  below(p->getChildCount() + 1));
        if (!m_b.accounts.getAccountById(id)->setName(u"Account %1"_s.arg(id)))
            return u"a fresh account refused its name"_s;
        ++m_done[AddAccount];
        return {};
    }

    // Adds an envelope at a random row. With deep nesting four in five go below the newest one,
    // which grows long chains; otherwise half go directly under the root and half below any
    // envelope, which may again be the root.
    QString addEnvelope()
    {
        const QList<int> ids = allEnvelopes();
        if (ids.size() >= m_profile.maxEnvelopes)
            return {};
        int parent = 0;
        if (m_profile.deepNesting)
            parent = ids.size() > 1 && chance(80) ? m_newestEnvelope : pickFrom(ids);
        else if (chance(50))
            parent = pickFrom(ids);
        // The newest envelope may have been deleted since it was noted; the root takes its place.
        if (!m_b.envelopes.envelopeExists(parent))
            parent = 0;
        const Envelope* p = m_b.envelopes.getEnvelopeById(parent);
        const int id = m_b.envelopes.insertEnvelope(parent, below(p->getChildCount() + 1));
        if (!m_b.envelopes.getEnvelopeById(id)->setName(u"Envelope %1"_s.arg(id)))
            return u"a fresh envelope refused its name"_s;
        m_newestEnvelope = id;
        ++m_done[AddEnvelope];
        return {};
    }

    // Every node's own balance by id.
    template <typename Node>
    static void ownBalances(const Node& node, QHash<int, qint64>& balances)
    {
        // getBalance() includes the children, so their balances are taken off: a node showing 500
        // with children at 300 and 150 holds 50 itself. Deletions are judged by these figures
        // because the totals of the ancestors change with a deleted node, while the own money of
        // the others must not.
        qint64 own = node.getBalance().count();
        for (int row = 0; row < node.getChildCount(); ++row) {
            const Node& child = *node.getChildByIndex(row);
            own -= child.getBalance().count();
            ownBalances(child, balances);
        }
        balances.insert(node.getId(), own);
    }

    // Compares the own balances foreseen from before a deletion with those found after it; empty
    // when they agree. The sizes come first because value() gives 0 for an absent id, which would
    // pass for a node holding nothing.
    static QString changedBalances(const QHash<int, qint64>& expected,
                                   const QHash<int, qint64>& actual, const char* what)
    {
        if (expected.size() != actual.size())
            return u"the %1 tree holds %2 nodes instead of %3"_s.arg(QString::fromLatin1(what))
                .arg(actual.size())
                .arg(expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (actual.value(it.key()) != it.value())
                return u"%1 %2 went from %3 to %4"_s.arg(QString::fromLatin1(what))
                    .arg(it.key())
                    .arg(it.value())
                    .arg(actual.value(it.key()));
        return {};
    }

    // Deletes a random leaf. The other accounts must keep their own balances to the cent. The
    // envelopes are not compared here; check() runs after the step and finds them if they disagree
    // with the records or with the accounts.
    QString deleteAccount()
    {
        QList<int> plain, groups, leaves;
        collect(m_b.accounts.getRoot(), plain, groups, leaves);
        if (plain.size() < 2) {
            // The last account may not go; an empty group always may.
            QList<int> emptyGroups;
            for (int id : std::as_const(leaves))
                if (m_b.accounts.getAccountById(id)->isGroup())
                    emptyGroups << id;
            // With one plain account left, only the empty groups remain to choose from; if there
            // are none either, the step ends without counting.
            leaves = emptyGroups;
        }
        if (leaves.isEmpty())
            return {};
        const int id = pickFrom(leaves);
        m_op += u" %1"_s.arg(id);
        QHash<int, qint64> accountsBefore;
        ownBalances(m_b.accounts.getRoot(), accountsBefore);
        m_b.accounts.deleteAccount(id);
        if (m_b.accounts.accountExists(id))
            return u"account %1 is still in the tree"_s.arg(id);
        // Money that crossed to other accounts stays there.
        QHash<int, qint64> accountsAfter;
        ownBalances(m_b.accounts.getRoot(), accountsAfter);
        // The deleted account takes its own balance out of the comparison, and the tree must be
        // smaller by exactly this one node.
        accountsBefore.remove(id);
        if (QString moved = changedBalances(accountsBefore, accountsAfter, "account");
            !moved.isEmpty())
            return moved;
        ++m_done[DeleteAccount];
        return {};
    }

    // Deletes any envelope but the root and names an heir for its money. The envelope may have
    // children: they stay in the expected balances, so they must survive the deletion with their
    // own money unchanged.
    QString deleteEnvelope()
    {
        const QList<int> ids = allEnvelopes();
        if (ids.size() < 2)
            return {};
        const int id = otherThan(ids, 0);
        const Envelope* doomed = m_b.envelopes.getEnvelopeById(id);
        // The heir must not lie inside the subtree of the envelope that goes. The root never does,
        // so there is at least one to pick.
        QList<int> heirs;
        for (int other : ids)
            if (!doomed->isDescendant(other))
                heirs << other;
        const int heir = pickFrom(heirs);
        m_op += u" %1 for %2"_s.arg(id).arg(heir);
        QHash<int, qint64> accountsBefore, envelopesBefore;
        ownBalances(m_b.accounts.getRoot(), accountsBefore);
        ownBalances(m_b.envelopes.getRoot(), envelopesBefore);
        m_b.envelopes.deleteEnvelope(id, heir);
        if (m_b.envelopes.envelopeExists(id))
            return u"envelope %1 is still in the tree"_s.arg(id);
        // The heir takes the envelope's own money; nothing else moves.
        QHash<int, qint64> accountsAfter, envelopesAfter;
        ownBalances(m_b.accounts.getRoot(), accountsAfter);
        ownBalances(m_b.envelopes.getRoot(), envelopesAfter);
        // take() removes the deleted envelope from the expected balances and hands its amount to
        // the heir: with 200 on the heir and -50 on the envelope, the heir must end at 150. The
        // right side of the assignment is evaluated first, so the entry is gone before the
        // reference to the heir's is formed.
        envelopesBefore[heir] += envelopesBefore.take(id);
        if (QString moved = changedBalances(accountsBefore, accountsAfter, "account");
            !moved.isEmpty())
            return moved;
        if (QString moved = changedBalances(envelopesBefore, envelopesAfter, "envelope");
            !moved.isEmpty())
            return moved;
        ++m_done[DeleteEnvelope];
        return {};
    }

    // ------------------------------------------------------------------ ids the store refuses

    // An id that names no node of its tree.
    static constexpr int MissingId = 9999;

    // An account id a transaction may not be booked on: a missing one, a group or the root.
    int badAccount()
    {
        // About one in three is an id outside the tree; the others are groups, which exist but
        // cannot carry records. There is always a group to pick because the root is one.
        QList<int> plain, groups, leaves;
        collect(m_b.accounts.getRoot(), plain, groups, leaves);
        return chance(34) ? MissingId : pickFrom(groups); // the root is one of the groups
    }

    // Existence is asked first, so that only an account in the tree is asked whether it is a
    // group.
    bool plainAccount(int id) const
    {
        return m_b.accounts.accountExists(id) && !m_b.accounts.getAccountById(id)->isGroup();
    }

    bool liveEnvelope(int id) const { return m_b.envelopes.envelopeExists(id); }

    // Whether every record the template makes books on nodes the store accepts: accounts that
    // are no groups, envelopes of the tree; -1 only where the kind leaves a side empty.
    bool bookable(const XTemplate& t) const
    {
        // One side of a transfer. Either id may be -1, but not both: a plain account with envelope
        // -1 passes, as does -1 with a live envelope, while -1 with -1 does not.
        const auto side = [this](int account, int envelope) {
            return (account == -1 || plainAccount(account)) &&
                   (envelope == -1 || liveEnvelope(envelope)) && (account != -1 || envelope != -1);
        };
        switch (t.type) {
        case XTemplateType::Simple:
            return plainAccount(t.account) && liveEnvelope(t.envelope);
        case XTemplateType::Transfer:
            return side(t.account, t.envelope) && side(t.account2, t.envelope2);
        case XTemplateType::ActMult:
            return plainAccount(t.account) &&
                   std::all_of(t.actLines.cbegin(), t.actLines.cend(), [this](const XTemplate& l) {
                       return l.type == XTemplateType::ActMultKid       ? liveEnvelope(l.envelope)
                              : l.type == XTemplateType::ActMultKidXfer ? plainAccount(l.account)
                                                                        : true;
                   });
        case XTemplateType::EnvMult:
            return liveEnvelope(t.envelope) &&
                   std::all_of(t.envLines.cbegin(), t.envLines.cend(),
                               [this](const XTemplate& l) { return liveEnvelope(l.envelope); });
        default:
            return false;
        }
    }

    // Puts an id the store must refuse into one of the ids of the template.
    void spoil(XTemplate& t)
    {
        // Collects pointers to the ids that may be spoiled and overwrites one of them. The
        // pointers reach into t and its lists of lines, so no line may be added or removed before
        // the write.
        QList<qint32*> accounts;
        QList<qint32*> envelopes;
        if (t.type != XTemplateType::EnvMult)
            accounts << &t.account;
        if (t.type == XTemplateType::Simple || t.type == XTemplateType::EnvMult ||
            (t.type == XTemplateType::Transfer && t.envelope != -1))
            envelopes << &t.envelope;
        if (t.type == XTemplateType::Transfer) {
            if (t.account2 != -1)
                accounts << &t.account2;
            if (t.envelope2 != -1)
                envelopes << &t.envelope2;
        }
        // A transfer line names an account and any other line of an account split an envelope; the
        // id it leaves empty is not offered.
        for (XTemplate& l : t.actLines)
            (l.type == XTemplateType::ActMultKidXfer ? accounts : envelopes)
                << (l.type == XTemplateType::ActMultKidXfer ? &l.account : &l.envelope);
        for (XTemplate& l : t.envLines)
            envelopes << &l.envelope;
        // The account list is empty only for an envelope split, which always offers its own
        // envelope, so whichever branch is taken has something to pick from.
        if (!accounts.isEmpty() && (envelopes.isEmpty() || chance(60)))
            *pickFrom(accounts) = badAccount();
        else
            *pickFrom(envelopes) = MissingId;
    }

    // Runs a change the store must refuse: empty when it threw, announced nothing and left
    // every record as it was; thrown receives the message.
    QString refusedSilently(const std::function<void()>& change, QString& thrown)
    {
        // The records and the signal count are taken before the change, because a refusal has to
        // be judged by what it leaves behind as well as by its message. A change that throws an
        // empty text counts as accepted.
        const QList<XData> records = snapshot(m_b.store);
        const int signalsBefore = m_b.storeSignals;
        thrown.clear();
        try {
            change();
        } catch (const QString& message) {
            thrown = message;
        }
        if (thrown.isEmpty())
            return u"the change was accepted"_s;
        // A signal sent before the throw would already have told the listeners of a change that
        // never came about.
        if (m_b.storeSignals != signalsBefore)
            return u"the refused change was announced (\"%1\")"_s.arg(thrown);
        if (QString changed = changedSince(records, m_b.store); !changed.isEmpty())
            return u"the refused change (\"%1\"): %2"_s.arg(thrown, changed);
        return {};
    }

    // A step whose change the store must refuse; it counts as done when refused silently.
    QString refusedStep(const std::function<void()>& change, int op)
    {
        // Counts in m_badIds as well as in m_done: a refusal that worked as it should is a full
        // step of its kind.
        QString thrown;
        if (QString wrong = refusedSilently(change, thrown); !wrong.isEmpty())
            return wrong;
        ++m_badIds;
        ++m_done[op];
        return {};
    }

    // ------------------------------------------------------------------ templates

    void fillTexts(XTemplate& t)
    {
        // Fills the texts of the first side only. The makers of transfers set payee2, and code2
        // where it applies, themselves.
        t.payee = randomPayee();
        t.memo = randomMemo();
        t.code = randomCode();
    }

    // Dates for the two sides of a transfer such that the receiving side is not dated before
    // the paying one.
    void transferDates(XTemplate& t)
    {
        // The amount must be set before this is called, as its sign tells which side pays. The
        // first side carries the amount and the second its negative. With 500, a first date on day
        // 10 and a second on day 14, the first side would receive before the second pays, so the
        // dates are swapped. Two in five transfers have both sides on one day, and the others are
        // at most ten days apart.
        QDate d1 = randomDate();
        QDate d2 = chance(40) ? d1 : d1.addDays(below(21) - 10);
        const qint64 amount = t.amount.count();
        if ((amount > 0 && d1 < d2) || (amount < 0 && d2 < d1))
            std::swap(d1, d2);
        t.date = d1;
        t.date2 = d2;
    }

    XTemplate simple(const QList<int>& accounts, const QList<int>& envelopes)
    {
        XTemplate t;
        t.type = XTemplateType::Simple;
        t.account = pickFrom(accounts);
        t.envelope = pickFrom(envelopes);
        t.date = randomDate();
        t.accountStatus = randomStatus();
        t.envelopeStatus = randomStatus();
        t.amount = KvDecimal::fromCount(randomCents());
        fillTexts(t);
        return t;
    }

    // Needs at least two accounts; randomTemplate() sees to that. The envelopes are set on both
    // sides or on neither.
    XTemplate accountTransfer(const QList<int>& accounts, const QList<int>& envelopes)
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.account = pickFrom(accounts);
        t.account2 = otherThan(accounts, t.account);
        if (envelopes.size() > 1 && chance(30)) {
            t.envelope = pickFrom(envelopes);
            t.envelope2 = otherThan(envelopes, t.envelope);
        }
        t.amount = KvDecimal::fromCount(randomCents());
        // After the amount, which decides the order of the two dates.
        transferDates(t);
        t.accountStatus = randomStatus();
        t.envelopeStatus = randomStatus();
        t.accountStatus2 = randomStatus();
        t.envelopeStatus2 = randomStatus();
        fillTexts(t);
        t.payee2 = randomPayee();
        t.code2 = randomCode();
        return t;
    }

    // A transfer between envelopes alone. The account ids and statuses keep the defaults of a
    // fresh XTemplate. It needs two envelopes, of which the root may be one.
    XTemplate envelopeTransfer(const QList<int>& envelopes)
    {
        XTemplate t;
        t.type = XTemplateType::Transfer;
        t.envelope = pickFrom(envelopes);
        t.envelope2 = otherThan(envelopes, t.envelope);
        t.amount = KvDecimal::fromCount(randomCents());
        transferDates(t);
        t.envelopeStatus = randomStatus();
        t.envelopeStatus2 = randomStatus();
        fillTexts(t);
        t.payee2 = randomPayee();
        return t;
    }

    // A line of an account split: about one in three moves money to another account, the others
    // book on an envelope. With a single account in the tree otherThan() gives -1 and the line
    // goes to an envelope.
    XTemplate accountLine(int splitAccount, const QList<int>& accounts, const QList<int>& envelopes)
    {
        XTemplate l;
        const int other = otherThan(accounts, splitAccount);
        if (other != -1 && chance(35)) {
            l.type = XTemplateType::ActMultKidXfer;
            l.account = other;
            l.accountStatus = randomStatus();
        } else {
            l.type = XTemplateType::ActMultKid;
            l.envelope = pickFrom(envelopes);
            l.accountStatus = randomStatus();
            l.envelopeStatus = randomStatus();
        }
        l.amount = KvDecimal::fromCount(randomCents());
        l.payee = randomPayee();
        return l;
    }

    // The caller must know of a second envelope; otherwise the line would name -1. It is kept off
    // the envelope of its split.
    XTemplate envelopeLine(int splitEnvelope, const QList<int>& envelopes)
    {
        XTemplate l;
        l.type = XTemplateType::EnvMultKidXfer;
        l.envelope = otherThan(envelopes, splitEnvelope);
        l.envelopeStatus = randomStatus();
        l.amount = KvDecimal::fromCount(randomCents());
        l.payee = randomPayee();
        return l;
    }

    // The sum in the template's own signs, which becomes the amount of the split. Transfer lines
    // change sign only when they are recorded, see expectedLines().
    static KvDecimal lineTotal(const QList<XTemplate>& lines)
    {
        KvDecimal sum;
        for (const XTemplate& l : lines)
            sum += l.amount;
        return sum;
    }

    // Zero to four lines, so an empty split with amount zero occurs too. The account is picked
    // first because the transfer lines must avoid it, and the amount comes last because it is the
    // sum of the lines.
    XTemplate accountSplit(const QList<int>& accounts, const QList<int>& envelopes)
    {
        XTemplate t;
        t.type = XTemplateType::ActMult;
        t.account = pickFrom(accounts);
        t.date = randomDate();
        t.accountStatus = randomStatus();
        fillTexts(t);
        const int lines = below(5);
        for (int i = 0; i < lines; ++i)
            t.actLines << accountLine(t.account, accounts, envelopes);
        t.amount = lineTotal(t.actLines);
        return t;
    }

    XTemplate envelopeSplit(const QList<int>& envelopes)
    {
        XTemplate t;
        t.type = XTemplateType::EnvMult;
        t.envelope = pickFrom(envelopes);
        t.date = randomDate();
        t.envelopeStatus = randomStatus();
        fillTexts(t);
        // With the root as the only envelope no line could name another one, so the split stays
        // empty.
        const int lines = envelopes.size() < 2 ? 0 : below(5);
        for (int i = 0; i < lines; ++i)
            t.envLines << envelopeLine(t.envelope, envelopes);
        t.amount = lineTotal(t.envLines);
        return t;
    }

    // A valid template of a random kind over the present trees.
    XTemplate randomTemplate()
    {
        const QList<int> accounts = plainAccounts();
        const QList<int> envelopes = allEnvelopes();
        // Of 100 rolls 40 give simple transactions, 15 account transfers, 15 envelope transfers,
        // 18 account splits and 12 envelope splits. A transfer the trees cannot serve becomes a
        // simple one: a roll of 60 with only the root envelope does. The tests further down can
        // therefore take the second node for granted.
        const int roll = below(100);
        // Transfers need two accounts or two envelopes; the root envelope counts.
        if (roll < 40 || (roll < 55 && accounts.size() < 2) ||
            (roll >= 55 && roll < 70 && envelopes.size() < 2))
            return simple(accounts, envelopes);
        if (roll < 55)
            return accountTransfer(accounts, envelopes);
        if (roll < 70)
            return envelopeTransfer(envelopes);
        if (roll < 88)
            return accountSplit(accounts, envelopes);
        return envelopeSplit(envelopes);
    }

    // Asks the program's own validation about a template. The makers above are meant to produce
    // nothing it rejects, so a text from here is a failure of the history, not a step to skip.
    QString invalidTemplate(const XTemplate& t, const QString& what) const
    {
        const XTemplateValidation v = t.isValid(m_b.accounts, m_b.envelopes);
        if (v.ok)
            return {};
        return u"%1 template of type %2 is not valid: %3"_s.arg(what)
            .arg(int(t.type))
            .arg(v.messages.join(u"; "_s));
    }

    // ------------------------------------------------------------------ transactions

    // A random record in use, or -1 when the store holds none.
    int randomRecord()
    {
        // The count includes free records. Sixteen blind draws usually hit one in use; if not, the
        // scan below starts at a random place and goes round once, so a record in use is found
        // whenever there is one. With 5 records and start 3 it looks at 3, 4, 0, 1, 2.
        const int count = m_b.store.getCount();
        if (count == 0)
            return -1;
        for (int tries = 0; tries < 16; ++tries) {
            const int xid = below(count);
            if (m_b.store.getXData(xid).kind != XDataType::Free)
                return xid;
        }
        const int start = below(count);
        for (int i = 0; i < count; ++i) {
            const int xid = (start + i) % count;
            if (m_b.store.getXData(xid).kind != XDataType::Free)
                return xid;
        }
        return -1;
    }

    // The record a whole transaction is rewritten through: a split line's split.
    int mainRecord(int xid) const
    {
        // Either side of a transfer stands for the whole, so only the lines of splits lead
        // elsewhere.
        const XData& r = m_b.store.getXData(xid);
        switch (r.kind) {
        case XDataType::ActMultKid:
        case XDataType::ActMultKidXfer:
        case XDataType::EnvMultKidXfer:
            return r.parentXid;
        default:
            return xid;
        }
    }

    // The lines of a template as the records they must become: kind, account, envelope, the
    // status of the side the line uses, and the amount as recorded (transfer lines negated).
    static QStringList expectedLines(const XTemplate& t)
    {
        // The leading 5, 6 and 7 are the numbers recordedLines() prints for the kinds of the
        // lines, and the layout must match its format. A transfer line of 250 to account 3 with
        // status 1 becomes "6/3/-1/1/-250".
        QStringList lines;
        for (const XTemplate& l : t.type == XTemplateType::ActMult ? t.actLines : t.envLines) {
            if (l.type == XTemplateType::ActMultKid)
                lines << u"5/-1/%1/%2/%3"_s.arg(l.envelope)
                             .arg(l.envelopeStatus)
                             .arg(l.amount.count());
            else if (l.type == XTemplateType::ActMultKidXfer)
                lines << u"6/%1/-1/%2/%3"_s.arg(l.account)
                             .arg(l.accountStatus)
                             .arg(-l.amount.count());
            else
                lines << u"7/-1/%1/%2/%3"_s.arg(l.envelope)
                             .arg(l.envelopeStatus)
                             .arg(-l.amount.count());
        }
        // Sorted on both sides, because the records of the lines need not lie in the store in the
        // template's order. Equal lines stay in the list, so their number is compared as well.
        lines.sort();
        return lines;
    }

    // Finds the lines through their parentXid by going over the whole store, so a line left over
    // from before a rewrite shows up as one too many.
    QStringList recordedLines(int split) const
    {
        QStringList lines;
        for (int xid = 0; xid < m_b.store.getCount(); ++xid) {
            const XData& r = m_b.store.getXData(xid);
            if (r.kind == XDataType::Free || r.parentXid != split)
                continue;
            // The side the line books on: the account for a transfer line, the envelope for the
            // others.
            const int status =
                r.kind == XDataType::ActMultKidXfer ? r.accountStatus : r.envelopeStatus;
            lines << u"%1/%2/%3/%4/%5"_s.arg(int(r.kind))
                         .arg(r.account)
                         .arg(r.envelope)
                         .arg(status)
                         .arg(r.amount.count());
        }
        lines.sort();
        return lines;
    }

    // Whether the transaction whose main record is main is what the valid template t
    // describes; empty when it is.
    QString shapeMismatch(const XTemplate& t, int main) const
    {
        const XData& r = m_b.store.getXData(main);
        const bool simple = t.type == XTemplateType::Simple;
        const bool xfer = t.type == XTemplateType::Transfer;
        const bool act = t.type == XTemplateType::ActMult;
        const bool env = t.type == XTemplateType::EnvMult;
        QStringList wrong;
        // Compares the two enums by number, so the four kinds of whole transactions must keep the
        // same numbers in XDataType and XTemplateType.
        if (int(r.kind) != int(t.type))
            wrong << u"kind %1"_s.arg(int(r.kind));
        // An envelope split has no account of its own and an account split no envelope; the record
        // must hold -1 there, whatever the template carries.
        if (r.account != (env ? -1 : t.account))
            wrong << u"account %1"_s.arg(r.account);
        if (r.envelope != (act ? -1 : t.envelope))
            wrong << u"envelope %1"_s.arg(r.envelope);
        if (r.date != t.date)
            wrong << u"date"_s;
        if (!env && r.accountStatus != t.accountStatus)
            wrong << u"account status %1"_s.arg(r.accountStatus);
        if (!act && r.envelopeStatus != t.envelopeStatus)
            wrong << u"envelope status %1"_s.arg(r.envelopeStatus);
        if (r.amount != t.amount)
            wrong << u"amount %1 instead of %2"_s.arg(r.amount.count()).arg(t.amount.count());
        // The record keeps at most TextSize - 1 units of a text, so the template's text is cut in
        // the same way before comparing.
        if (r.getPayee() != t.payee.left(XData::TextSize - 1))
            wrong << u"payee"_s;
        if (r.getCode() != t.code.left(XData::CodeSize - 1))
            wrong << u"code"_s;
        if ((simple || xfer) && r.getMemo() != t.memo.left(XData::TextSize - 1))
            wrong << u"memo"_s;
        // The second side is a record of its own, reached through partnerXid. It must hold the
        // fields the template numbers 2 and the opposite amount: 500 on the main record means -500
        // here.
        if (xfer) {
            const XData& p = m_b.store.getXData(r.partnerXid);
            if (p.kind != XDataType::Xfer || p.account != t.account2 || p.envelope != t.envelope2 ||
                p.date != t.date2 || p.accountStatus != t.accountStatus2 ||
                p.envelopeStatus != t.envelopeStatus2 || p.amount != -t.amount ||
                p.getPayee() != t.payee2.left(XData::TextSize - 1))
                wrong << u"side 2"_s;
        }
        if ((act || env) && recordedLines(main) != expectedLines(t))
            wrong << u"lines %1 instead of %2"_s.arg(recordedLines(main).join(u", "_s),
                                                     expectedLines(t).join(u", "_s));
        if (wrong.isEmpty())
            return {};
        return u"transaction %1 does not match its template: %2"_s.arg(main).arg(
            wrong.join(u"; "_s));
    }

    QString createTransaction()
    {
        XTemplate t = randomTemplate();
        // Tested before the template can be spoiled, so that a refusal further down is due to the
        // spoiled id alone.
        if (QString bad = invalidTemplate(t, u"generated"_s); !bad.isEmpty())
            return bad;
        m_op += u" of type %1"_s.arg(int(t.type));
        if (chance(10)) {
            spoil(t);
            m_op += u" on a node it may not book on"_s;
            return refusedStep([&] { m_b.store.createXItem(t); }, CreateTransaction);
        }
        XItem& item = m_b.store.createXItem(t);
        const int xid = item.getXid();
        if (QString wrong = shapeMismatch(t, xid); !wrong.isEmpty())
            return wrong;
        // About one transaction in seven is kept as a template, read back from the store. These
        // are what createFromTemplate() draws from.
        if (chance(15))
            m_b.templates.create(XTemplate(m_b.store.getXItem(xid)));
        ++m_done[CreateTransaction];
        return {};
    }

    QString createFromTemplate()
    {
        // Until a transaction has been kept as a template there is nothing to draw, and the step
        // passes without counting.
        const QList<QString> names = m_b.templates.getTemplates(false);
        if (names.isEmpty())
            return {};
        XTemplate t = m_b.templates.getTemplate(pickFrom(names));
        // Stored templates carry no dates; an occurrence gets its own.
        if (t.type == XTemplateType::Transfer)
            transferDates(t);
        else
            t.date = randomDate();
        // The trees may have lost what the template names since it was stored.
        if (!t.isValid(m_b.accounts, m_b.envelopes).ok)
            return {};
        m_op += u" of type %1"_s.arg(int(t.type));
        // A valid template may still name a group, or have lost the account of its split:
        // booking it is refused.
        if (!bookable(t)) {
            m_op += u" naming a node it may not book on"_s;
            return refusedStep([&] { m_b.store.createXItem(t); }, CreateFromTemplate);
        }
        // From here on the template is valid and bookable, so a throw would be a failure that
        // run() reports.
        const int xid = m_b.store.createXItem(t).getXid();
        if (QString wrong = shapeMismatch(t, xid); !wrong.isEmpty())
            return wrong;
        ++m_done[CreateFromTemplate];
        return {};
    }

    QString deleteTransaction()
    {
        // Any record may be drawn, also one side of a transfer or a single line of a split.
        const int xid = randomRecord();
        if (xid == -1)
            return {};
        // Noted before the deletion, after which the record no longer tells its kind.
        m_op += u" %1 of kind %2"_s.arg(xid).arg(int(m_b.store.getXData(xid).kind));
        m_b.store.deleteXItem(m_b.store.getXItem(xid));
        // Looks at the drawn record only. What the deletion should have taken along or adjusted
        // shows in check(), for example a transfer side without its partner or a line without its
        // split.
        if (m_b.store.getXData(xid).kind != XDataType::Free)
            return u"record %1 is still in use"_s.arg(xid);
        ++m_done[DeleteTransaction];
        return {};
    }

    // A rewrite keeping the transaction's shape: new figures, and for a split some lines
    // dropped, some added and some changed.
    XTemplate reshaped(int main)
    {
        // Starts from the transaction as recorded, so whatever is not redrawn below must survive
        // the rewrite unchanged; shapeMismatch() compares against the result.
        XTemplate t(m_b.store.getXItem(main));
        const QList<int> accounts = plainAccounts();
        const QList<int> envelopes = allEnvelopes();
        switch (t.type) {
        case XTemplateType::Simple:
            t.account = chance(50) ? pickFrom(accounts) : t.account;
            t.envelope = chance(50) ? pickFrom(envelopes) : t.envelope;
            t.amount = KvDecimal::fromCount(randomCents());
            t.date = randomDate();
            t.accountStatus = randomStatus();
            break;
        case XTemplateType::Transfer:
            // Again the amount before the dates: a new sign may turn the paying side into the
            // receiving one.
            t.amount = KvDecimal::fromCount(randomCents());
            transferDates(t);
            t.envelopeStatus2 = randomStatus();
            break;
        case XTemplateType::ActMult:
        case XTemplateType::EnvMult: {
            const bool act = t.type == XTemplateType::ActMult;
            QList<XTemplate>& lines = act ? t.actLines : t.envLines;
            // Dropping, changing and adding are drawn separately, so one rewrite can do all three
            // or none. The list may be empty after the removal, hence the second test.
            if (!lines.isEmpty() && chance(50))
                lines.removeAt(below(int(lines.size())));
            if (!lines.isEmpty() && chance(50))
                lines[below(int(lines.size()))].amount = KvDecimal::fromCount(randomCents());
            // Up to two new lines. An envelope split gets none when the root is the only envelope,
            // as there is no other for a line to name.
            const int added = act || envelopes.size() > 1 ? below(3) : 0;
            for (int i = 0; i < added; ++i)
                lines << (act ? accountLine(t.account, accounts, envelopes)
                              : envelopeLine(t.envelope, envelopes));
            // Summed up again after all changes to the lines, so that the split still equals their
            // total.
            t.amount = lineTotal(lines);
            t.date = chance(50) ? randomDate() : t.date;
            t.payee = chance(30) ? randomPayee() : t.payee;
            break;
        }
        default:
            break;
        }
        return t;
    }

    QString rewrite()
    {
        const int xid = randomRecord();
        if (xid == -1)
            return {};
        const int main = mainRecord(xid);
        // A reference into the store, to be read before updateXItem() only; the kind of the old
        // shape is needed for the description and for the partner below.
        const XData& before = m_b.store.getXData(main);
        XTemplate t;
        // Half of the rewrites keep the shape; the others put an unrelated random transaction,
        // often of another type, in its place.
        if (chance(50)) {
            t = reshaped(main);
            m_op += u" of %1 (kind %2) in its shape"_s.arg(main).arg(int(before.kind));
        } else {
            t = randomTemplate();
            // A random template belongs to no transaction. The xid says which one it replaces, and
            // partnerXid names the second side where the old shape was a transfer.
            t.xid = main;
            t.partnerXid = before.kind == XDataType::Xfer ? before.partnerXid : -1;
            m_op +=
                u" of %1 (kind %2) as type %3"_s.arg(main).arg(int(before.kind)).arg(int(t.type));
        }
        // A transaction edited field by field may no longer make a valid template (a split
        // moved onto the account of one of its transfer lines); the editor would refuse it.
        if (!t.isValid(m_b.accounts, m_b.envelopes).ok)
            return {};
        if (chance(10)) {
            spoil(t);
            m_op += u" onto a node it may not book on"_s;
            return refusedStep([&] { m_b.store.updateXItem(t); }, Rewrite);
        }
        XItem& item = m_b.store.updateXItem(t);
        // The main record keeps its xid even when the shape changes, say from a split with four
        // lines to a simple transaction.
        if (item.getXid() != main)
            return u"the rewrite moved the transaction from %1 to %2"_s.arg(main).arg(
                item.getXid());
        if (QString wrong = shapeMismatch(t, main); !wrong.isEmpty())
            return wrong;
        ++m_done[Rewrite];
        return {};
    }

    // ------------------------------------------------------------------ field changes

    // A value that the kind must refuse because the record would lose an id it needs or name a
    // node it may not be booked on, or an invalid QVariant when the field has none.
    QVariant refusedValue(XDataType kind, XDataField field)
    {
        // The account is indispensable for a simple transaction and for an account split. One
        // value in four is -1, taking the account away; the others name a node that cannot be
        // booked on.
        if (field == XDataField::Account &&
            (kind == XDataType::Simple || kind == XDataType::ActMultMom))
            return chance(25) ? -1 : badAccount();
        // The same for the kinds that cannot do without an envelope, here with even odds between
        // none and a missing one.
        if (field == XDataField::Envelope &&
            (kind == XDataType::Simple || kind == XDataType::EnvMultMom ||
             kind == XDataType::ActMultKid))
            return chance(50) ? -1 : MissingId;
        // Says that there is nothing to refuse, which the caller recognises by isValid().
        // Transfers end up here, as a side of theirs may lack the account or the envelope.
        return {};
    }

    // Whether moving the split xid onto the account or envelope value would name what one of
    // its own lines names: the editors refuse such a split, and so must setField.
    bool splitOntoItsLine(int xid, XDataField field, const QVariant& value) const
    {
        const XManager& store = m_b.store;
        const XData& r = store.getXData(xid);
        // Only the id on the split's own side can collide: the account of an account split with
        // its transfer lines, the envelope of an envelope split with its lines. A split on account
        // 2 with a transfer line to account 5 may move to any plain account but 5.
        const bool onAccount = r.kind == XDataType::ActMultMom && field == XDataField::Account;
        const bool onEnvelope = r.kind == XDataType::EnvMultMom && field == XDataField::Envelope;
        // Keeping the account or envelope it has is no move, even where a line already names
        // it (an envelope deletion can leave such a split behind).
        if ((!onAccount && !onEnvelope) || value.toInt() == (onAccount ? r.account : r.envelope))
            return false;
        for (int i = 0; i < store.getCount(); ++i) {
            const XData& line = store.getXData(i);
            if (line.parentXid != xid || line.deleting)
                continue;
            if ((onAccount && line.kind == XDataType::ActMultKidXfer &&
                 line.account == value.toInt()) ||
                (onEnvelope && line.kind == XDataType::EnvMultKidXfer &&
                 line.envelope == value.toInt()))
                return true;
        }
        return false;
    }

    // A value of the right sort for the field, drawn without regard to the record. setField() must
    // therefore still ask splitOntoItsLine() whether this record may take it.
    QVariant validValue(XDataField field)
    {
        switch (field) {
        case XDataField::Account:
            return pickFrom(plainAccounts());
        case XDataField::Envelope:
            return pickFrom(allEnvelopes());
        case XDataField::Date:
            return randomDate();
        case XDataField::AccountStatus:
        case XDataField::EnvelopeStatus:
            return randomStatus();
        case XDataField::Amount:
        case XDataField::Payment:
        case XDataField::Deposit:
            // The field takes units, not cents: 1234 cents are handed over as 12.34, and
            // readBack() turns them into cents again.
            return double(randomCents()) / 100.0;
        case XDataField::Code:
            return randomCode();
        case XDataField::Memo:
            return randomMemo();
        case XDataField::Payee:
            return randomPayee();
        default:
            return u"anything"_s;
        }
    }

    // What the record must hold after an accepted change of field to value, for the fields
    // whose result the related records cannot move; an empty text when there is nothing to
    // compare.
    static QString readBack(const XData& old, const XData& now, XDataField field,
                            const QVariant& value)
    {
        const auto cut = [](const QString& text, int units) {
            return text.left(units - 1);
        };
        switch (field) {
        case XDataField::Account:
            return now.account == value.toInt() ? QString() : u"account"_s;
        case XDataField::Envelope:
            return now.envelope == value.toInt() ? QString() : u"envelope"_s;
        case XDataField::AccountStatus:
        // Setting a status from outside only switches between 1 and not 1. The value 1 always
        // gives 1; any other lifts a 1 to 2 and leaves 2 and 3 alone. So 3 set on 1 gives 2, and 2
        // set on 3 leaves 3.
        case XDataField::EnvelopeStatus: {
            const bool acct = field == XDataField::AccountStatus;
            const int was = acct ? old.accountStatus : old.envelopeStatus;
            const int is = acct ? now.accountStatus : now.envelopeStatus;
            const int expected = value.toInt() == 1 ? 1 : (was == 1 ? 2 : was);
            return is == expected
                       ? QString()
                       : u"status %1 after %2 on %3"_s.arg(is).arg(value.toInt()).arg(was);
        }
        case XDataField::Amount:
        case XDataField::Deposit:
        case XDataField::Payment: {
            // Rounded, not truncated: 0.29 * 100 is a little under 29 in a double and would lose a
            // cent. A payment counts the other way round, so a payment of 12.50 must be recorded
            // as -1250.
            const qint64 cents = qRound64(value.toDouble() * 100);
            const qint64 expected = field == XDataField::Payment ? -cents : cents;
            return now.amount.count() == expected
                       ? QString()
                       : u"amount %1, expected %2"_s.arg(now.amount.count()).arg(expected);
        }
        case XDataField::Code:
            return now.getCode() == cut(value.toString(), XData::CodeSize) ? QString() : u"code"_s;
        case XDataField::Payee:
            return now.getPayee() == cut(value.toString(), XData::TextSize) ? QString()
                                                                            : u"payee"_s;
        // Date and memo are not compared here, because rules between related records may decide
        // them; relatedRecords() looks at those.
        default:
            return {};
        }
    }

    QString setField()
    {
        const int xid = randomRecord();
        if (xid == -1)
            return {};
        // Copied, not referred to, since it is compared with the record's kind after the change.
        const XDataType kind = m_b.store.getXData(xid).kind;
        // Mostly a field the kind lets change; now and then any field, which the kind may
        // refuse.
        QList<XDataField> fields;
        // The fields go by their numbers 1 to 14. The draw comes before the question to the item,
        // so each round uses one number whatever the kind. A settable field is always listed, any
        // other one time in four.
        for (int f = 1; f <= 14; ++f)
            if (chance(25) || m_b.store.getXItem(xid).canSetField(XDataField(f)))
                fields << XDataField(f);
        const XDataField field = fields.isEmpty() ? XDataField::Kind : pickFrom(fields);
        const bool settable = m_b.store.getXItem(xid).canSetField(field);
        QVariant value = validValue(field);
        // Two reasons for a refusal so far: the kind does not let the field change, or the value
        // would move a split onto what one of its lines names.
        bool mustRefuse = !settable || splitOntoItsLine(xid, field, value);
        // About a third of the changes to a settable field try a value the kind must refuse, where
        // there is one. Only ids of real but unsuitable or of missing nodes count in m_badIds;
        // taking an id away with -1 does not.
        if (settable && chance(30)) {
            if (const QVariant refused = refusedValue(kind, field); refused.isValid()) {
                value = refused;
                mustRefuse = true;
                if (refused.toInt() != -1)
                    ++m_badIds;
            }
        }
        m_op += u" %1 of %2 (kind %3) to %4"_s.arg(int(field))
                    .arg(xid)
                    .arg(int(kind))
                    .arg(value.toString());

        if (mustRefuse) {
            QString thrown;
            if (QString wrong = refusedSilently(
                    [&] { m_b.store.getXItem(xid).setField(field, value); }, thrown);
                !wrong.isEmpty())
                return wrong;
            // For a field that may not change at all the reason given is fixed. Refusals of a
            // value may give other messages, so only their silence is tested.
            if (!settable && thrown != u"Attempt to change unchangeable field"_s)
                return u"refused with \"%1\""_s.arg(thrown);
            ++m_done[SetField];
            return {};
        }

        // A copy of the record, because setField() changes it in the store; readBack() needs the
        // old status to know the new one.
        const XData old = m_b.store.getXData(xid);
        m_b.store.getXItem(xid).setField(field, value);
        const XData& now = m_b.store.getXData(xid);
        // Editing a field never turns a transaction into another kind; only a rewrite does that.
        if (now.kind != kind)
            return u"the record changed its kind to %1"_s.arg(int(now.kind));
        if (QString wrong = readBack(old, now, field, value); !wrong.isEmpty())
            return u"the record reads back a wrong %1"_s.arg(wrong);
        ++m_done[SetField];
        return {};
    }

    QString runOp(int op)
    {
        switch (op) {
        case AddAccount:
            return addAccount(true);
        case AddEnvelope:
            return addEnvelope();
        case CreateTransaction:
            return createTransaction();
        case CreateFromTemplate:
            return createFromTemplate();
        case SetField:
            return setField();
        case Rewrite:
            return rewrite();
        case DeleteTransaction:
            return deleteTransaction();
        case DeleteAccount:
            return deleteAccount();
        case DeleteEnvelope:
            return deleteEnvelope();
        default:
            return {};
        }
    }

    // ------------------------------------------------------------------ the checks

    // Own counters are the subtree figures less the children's.
    template <typename Node, typename Count>
    static Figures own(const Node& node, Count count)
    {
        // Takes the children off the subtree figures as ownBalances() does, for the count and the
        // cleared balance too: a count of 7 over children with 4 and 2 leaves 1. The count is
        // passed in because accounts and envelopes ask for it differently.
        Figures f{count(node), node.getBalance().count(), node.getRecBalance().count()};
        for (int row = 0; row < node.getChildCount(); ++row) {
            const Node& child = *node.getChildByIndex(row);
            f.count -= count(child);
            f.balance -= child.getBalance().count();
            f.cleared -= child.getRecBalance().count();
        }
        return f;
    }

    // Compares a node and then its whole subtree, stopping at the first difference. A node absent
    // from the recount gets zero figures, so the tree must show nothing of its own there, as for
    // every group. Records on nodes outside the tree cannot be seen from here; check() rejects
    // them before.
    template <typename Node, typename Count>
    static QString compareTree(const Node& node, const QHash<int, Figures>& recount,
                               const char* what, Count count)
    {
        const Figures tree = own(node, count);
        const Figures store = recount.value(node.getId());
        if (tree.count != store.count || tree.balance != store.balance ||
            tree.cleared != store.cleared)
            return u"%1 %2 holds count %3, balance %4, cleared %5; the store says %6, %7, %8"_s
                .arg(QString::fromLatin1(what))
                .arg(node.getId())
                .arg(tree.count)
                .arg(tree.balance)
                .arg(tree.cleared)
                .arg(store.count)
                .arg(store.balance)
                .arg(store.cleared);
        for (int row = 0; row < node.getChildCount(); ++row)
            if (QString p = compareTree(*node.getChildByIndex(row), recount, what, count);
                !p.isEmpty())
                return p;
        return {};
    }

    // The rules that tie the records of one transaction together and that the store's own
    // consistency check does not look at: a deposit is never dated before its payment, and
    // every line follows its split's date and carries the split's payee as its memo.
    QString relatedRecords(const XData& r) const
    {
        const XManager& store = m_b.store;
        if (r.kind == XDataType::Xfer) {
            const XData& partner = store.getXData(r.partnerXid);
            if (partner.kind != XDataType::Xfer || partner.partnerXid != r.xid)
                return u"transfer side %1 and %2 do not name each other"_s.arg(r.xid).arg(
                    r.partnerXid);
            // Tested from the paying side only. check() passes in both sides, so each transfer
            // with an amount is covered once, and one of zero has no order to keep.
            if (r.amount.count() < 0 && partner.date < r.date)
                return u"transfer %1: the deposit %2 is dated before the payment"_s.arg(r.xid).arg(
                    partner.xid);
        }
        if (r.kind == XDataType::ActMultKid || r.kind == XDataType::ActMultKidXfer ||
            r.kind == XDataType::EnvMultKidXfer) {
            const XData& split = store.getXData(r.parentXid);
            const XDataType expected =
                r.kind == XDataType::EnvMultKidXfer ? XDataType::EnvMultMom : XDataType::ActMultMom;
            if (split.kind != expected)
                return u"line %1 hangs on record %2 of kind %3"_s.arg(r.xid)
                    .arg(r.parentXid)
                    .arg(int(split.kind));
            if (r.getMemo() != split.getPayee())
                return u"line %1 has the memo \"%2\", its split the payee \"%3\""_s.arg(r.xid).arg(
                    r.getMemo(), split.getPayee());
            // A line on an envelope has the split's date exactly. A transfer line is a record on
            // another account with a date of its own, bound only by its sign: with -250 it pays
            // and may be earlier than the split but not later, with 250 it receives and may be
            // later but not earlier.
            const bool datedRight = r.kind != XDataType::ActMultKidXfer
                                        ? r.date == split.date
                                        : !((r.amount.count() < 0 && r.date > split.date) ||
                                            (r.amount.count() > 0 && r.date < split.date));
            if (!datedRight)
                return u"line %1 is dated %2, its split %3"_s.arg(r.xid).arg(
                    r.date.toDate().toString(Qt::ISODate),
                    split.date.toDate().toString(Qt::ISODate));
        }
        return {};
    }

    // Recounts every figure from the records and holds the trees against it. The order matters:
    // each record is first shown to sit on existing nodes, then the trees are compared, and last
    // the two roots with each other.
    QString check() const
    {
        const XManager& store = m_b.store;
        QHash<int, Figures> byAccount;
        QHash<int, Figures> byEnvelope;
        for (int xid = 0; xid < store.getCount(); ++xid) {
            const XData& r = store.getXData(xid);
            if (r.xid != xid)
                return u"record %1 holds the xid %2"_s.arg(xid).arg(r.xid);
            if (r.kind == XDataType::Free)
                continue;
            // The flag may be up only while a deletion is going on; between two steps no record in
            // use may carry it.
            if (r.deleting)
                return u"record %1 is still flagged as being deleted"_s.arg(xid);
            if (r.account != -1) {
                if (!m_b.accounts.accountExists(r.account))
                    return u"record %1 names the missing account %2"_s.arg(xid).arg(r.account);
                if (m_b.accounts.getAccountById(r.account)->isGroup())
                    return u"record %1 is on the group %2"_s.arg(xid).arg(r.account);
                Figures& f = byAccount[r.account];
                ++f.count;
                f.balance += r.amount.count();
                f.cleared += r.accountStatus != 1 ? r.amount.count() : 0;
            }
            // Not an alternative to the account above: a record with both ids, such as a simple
            // transaction, counts in full on either side.
            if (r.envelope != -1) {
                if (!m_b.envelopes.envelopeExists(r.envelope))
                    return u"record %1 names the missing envelope %2"_s.arg(xid).arg(r.envelope);
                Figures& f = byEnvelope[r.envelope];
                ++f.count;
                f.balance += r.amount.count();
                f.cleared += r.envelopeStatus != 1 ? r.amount.count() : 0;
            }
            if (QString p = relatedRecords(r); !p.isEmpty())
                return p;
        }
        if (QString p = compareTree(m_b.accounts.getRoot(), byAccount, "account",
                                    [](const Account& a) { return a.getXCount(); });
            !p.isEmpty())
            return p;
        if (QString p = compareTree(m_b.envelopes.getRoot(), byEnvelope, "envelope",
                                    [](const Envelope& e) { return e.getXCount(true); });
            !p.isEmpty())
            return p;
        // The accounts and the envelopes share out the same money. For an account split of 300
        // with 200 on an envelope and 100 to another account, the accounts get 300 and -100 and
        // the envelopes 200, so both roots grow by 200.
        const KvDecimal accounts = m_b.accounts.getRoot().getBalance();
        const KvDecimal envelopes = m_b.envelopes.getRoot().getBalance();
        if (accounts != envelopes)
            return u"the accounts hold %1 cents, the envelopes %2"_s.arg(accounts.count())
                .arg(envelopes.count());
        // isValid() is not a const method, while this check is one and holds the store as const.
        if (!const_cast<XManager&>(store).isValid())
            return u"the store finds a simple transaction invalid"_s;
        return templatesNameLiveNodes();
    }

    // The template list follows deletions: a deleted account leaves no side or line, a
    // deleted envelope is replaced by its heir.
    QString templatesNameLiveNodes() const
    {
        // -1 is an empty side and passes. Only existence is asked, so a group passes too; booking
        // on one is what bookable() sorts out before a template is used.
        const auto account = [this](int id) {
            return id == -1 || m_b.accounts.accountExists(id);
        };
        const auto envelope = [this](int id) {
            return id == -1 || m_b.envelopes.envelopeExists(id);
        };
        for (const QString& name : m_b.templates.getTemplates(false)) {
            const XTemplate t = m_b.templates.getTemplate(name);
            bool live = account(t.account) && account(t.account2) && envelope(t.envelope) &&
                        envelope(t.envelope2);
            for (const XTemplate& l : t.actLines)
                live = live && account(l.account) && envelope(l.envelope);
            for (const XTemplate& l : t.envLines)
                live = live && envelope(l.envelope);
            if (!live)
                return u"the template \"%1\" names a deleted account or envelope"_s.arg(name);
        }
        return {};
    }

    quint32 m_seed;
    // Its sequence for a seed is laid down by the C++ standard. Numbers are cut to size by a plain
    // remainder in below(), since the results of the standard distributions may differ between
    // libraries.
    std::mt19937 m_rng;
    Profile m_profile;
    // Built with the history and thrown away with it, so no records carry over from one test row
    // to the next.
    Budget m_b;
    int m_step = 0;
    QString m_op;
    // The parent for deep nesting. It starts as the root and may name an envelope deleted since,
    // which addEnvelope() tests.
    int m_newestEnvelope = 0;
    std::array<int, OpCount> m_done{};
    int m_badIds = 0; // steps that drew an id the store must refuse
};

} // namespace

// Runs one history for each row of the data function. The rows differ in seed, limits and weights,
// each leaning on another part of the model.
class TestModelProperty : public QObject
{
    Q_OBJECT

private slots:
    void randomHistoryKeepsTheBudgetSound_data();
    void randomHistoryKeepsTheBudgetSound();
};

void TestModelProperty::randomHistoryKeepsTheBudgetSound_data()
{
    // The names and types of the columns must be those QFETCH asks for below, and the values in
    // the rows must have exactly these types, hence the u after the seeds.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("maxAccounts");
    QTest::addColumn<int>("maxEnvelopes");
    QTest::addColumn<bool>("deepNesting");
    // Weights in the order: add account, add envelope, create, create from template, set
    // field, rewrite, delete transaction, delete account, delete envelope.
    QTest::addColumn<QList<int>>("weights");

    QTest::newRow("balanced mix") << 20240315u << 5000 << 12 << 20 << false
                                  << QList<int>{3, 4, 30, 5, 30, 12, 12, 1, 1};
    // Small limits bring deletions and insertions close together. The opening already fills the
    // five envelopes, the root included, so another can be added only after one has gone, and
    // there is room for one more account.
    QTest::newRow("few nodes, frequent tree deletions")
        << 7u << 5000 << 4 << 5 << false << QList<int>{6, 6, 30, 6, 25, 10, 10, 4, 4};
    // The only row that hangs new envelopes below the newest one; with more room for them and a
    // higher weight on their deletion, nodes inside long chains get removed.
    QTest::newRow("deep envelope nesting")
        << 31337u << 5000 << 8 << 30 << true << QList<int>{2, 6, 30, 4, 25, 12, 12, 1, 3};
    QTest::newRow("edits and rewrites")
        << 99u << 5000 << 10 << 16 << false << QList<int>{2, 2, 20, 4, 40, 25, 8, 1, 1};
}

void TestModelProperty::randomHistoryKeepsTheBudgetSound()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    QFETCH(int, maxAccounts);
    QFETCH(int, maxEnvelopes);
    QFETCH(bool, deepNesting);
    QFETCH(QList<int>, weights);
    // A list of another length would be copied past the end of the array below, or leave kinds
    // without a weight.
    QCOMPARE(weights.size(), qsizetype(OpCount));

    Profile profile;
    profile.maxAccounts = maxAccounts;
    profile.maxEnvelopes = maxEnvelopes;
    profile.deepNesting = deepNesting;
    std::copy(weights.cbegin(), weights.cend(), profile.weights.begin());

    History history(seed, profile);
    const QString failure = history.run(steps);
    // The text already names the seed and the step, which together with the row's settings is
    // enough to run into the same failure again.
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestModelProperty)
#include "tst_modelproperty.moc"
