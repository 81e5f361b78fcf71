/*
 * Turns plain structs into the bytes of a data file. FileBudget holds the content and FileVersions
 * picks the layout; DataFileWriter copies both, sums each node's counters from the records, and
 * then streams the five parts into one block, which file() compresses and puts behind a header.
 * Counter overrides must be set before block() or file() is called, as the counters are read while
 * writing. smallBudget() supplies a ready sample whose references between records are positions in
 * its list.
 */
#pragma once

// An independent writer of data files, in every version the program reads: the tests use it to
// make old files, damaged files and the fuzzing seed corpus, and to check the program's own
// writer against a second reading of the format. Tree counters are computed from the records
// unless a test overrides them.

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

// A record's xid is its position in FileBudget::records, and parent and partner refer to those
// positions, so inserting a record in the middle means renumbering the references after it.
struct FileRecord
{
    // 0 marks a free record, which is left out of the counters and goes into the default free
    // list.
    qint32 kind = 0;
    qint32 account = -1;
    qint32 envelope = -1;
    qint32 parent = -1;
    qint32 partner = -1;
    QDate date;
    QDate postDate;
    // 1 means not cleared; another value adds the amount to the cleared counter. The account and
    // envelope sides are judged separately.
    qint32 accountStatus = 1;
    qint32 envelopeStatus = 1;
    qint64 amount = 0;
    QString code;
    QString memo;
    QString payee;
    QString signature;
};

// A free record as the program writes one: every field zero, but for the statuses, which the
// file keeps as 3 for anything other than 1.
inline FileRecord freeRecord()
{
    FileRecord r;
    r.account = r.envelope = r.parent = r.partner = 0;
    r.accountStatus = r.envelopeStatus = 3;
    return r;
}

// Holds no counters: they are looked up by id when the node is written, so two accounts with the
// same id would both get the same figures.
struct FileAccount
{
    qint32 id = 0;
    qint32 type = 6;
    qint32 flags = 2;
    QString name;
    QString description;
    QString url;
    QList<FileAccount> children;
};

struct FileEnvelope
{
    qint32 id = 0;
    QString name;
    qint64 limit = 0;
    QString description;
    bool inPlan = false;
    bool watchdog = false;
    bool expanded = true;
    // This and showRecBalance reach the file only from envelope record version 2 on.
    bool showBalance = true;
    bool showRecBalance = true;
    QList<FileEnvelope> children;
};

// Also serves as a line of a split, in actLines or envLines; a line is written as a complete
// template with its own version number.
struct FileTemplate
{
    QString name;
    qint32 type = 0;
    qint32 xid = -1;
    qint32 partner = -1;
    qint32 account = -1;
    qint32 envelope = -1;
    QDate date;
    QDate postDate;
    qint32 accountStatus = 1;
    qint32 envelopeStatus = 1;
    QString code, memo, payee, signature;
    qint32 account2 = -1;
    qint32 envelope2 = -1;
    QDate date2;
    QDate postDate2;
    qint32 accountStatus2 = 1;
    qint32 envelopeStatus2 = 1;
    QString code2, memo2, payee2, signature2;
    qint64 amount = 0;
    QList<FileTemplate> actLines;
    QList<FileTemplate> envLines;
    // Written from template record version 2 on; count, period and span from version 3 on.
    bool inPlan = false;
    qint32 count = 1;
    qint32 period = 1;
    qint32 span = 2;
};

// The two next ids are written as they stand, not worked out from the trees, so a consistent file
// needs them above the highest id in use.
struct FileBudget
{
    QList<FileRecord> records;
    // Written as it stands when set; otherwise the xids of the free records, ascending.
    std::optional<QList<qint32>> freeList;
    FileAccount accounts{0, 6, 2, u"Accounts"_s, {}, {}, {}};
    qint32 accountNextId = 1;
    FileEnvelope envelopes{0, u"Envelopes"_s, 0, {}, false, false, true, true, true, {}};
    qint32 envelopeNextId = 1;
    QVariantMap settings;
    qint64 fileStamp = 1700000000000;
    QList<FileTemplate> templates;
};

// The numbers are independent and nothing checks that they fit together. format, envelopePart,
// accountPart and templatePart are only written out; the others also change the layout or the
// encoding of what follows.
struct FileVersions
{
    qint32 header = 3;
    qint32 stream = 12;
    qint32 format = 19;
    qint32 store = 6;
    qint32 envelopePart = 2;
    qint32 envelopeRecord = 2;
    qint32 accountPart = 2;
    qint32 accountRecord = 2;
    qint32 settingsPart = 2;
    qint32 templatePart = 4;
    qint32 templateRecord = 4;
};

// Works on its own copy of the budget, so later changes to the caller's do not reach it. Writing
// is const, so one writer can make several files.
class DataFileWriter
{
public:
    // Own counters of a node: transaction count, balance, cleared balance.
    struct Counters
    {
        qint32 count = 0;
        qint64 balance = 0;
        qint64 cleared = 0;
    };

    // The counters are each node's own, without its children. In smallBudget() account 2 gets
    // 250000 cleared, -30000 and -12000: count 3, balance 208000, cleared 250000, while its group,
    // account 1, stays at zero.
    explicit DataFileWriter(const FileBudget& budget, const FileVersions& versions = {})
        : m_budget(budget)
        , m_versions(versions)
    {
        for (const FileRecord& r : budget.records) {
            // freeRecord() has account and envelope 0 and status 3, so without this it would count
            // as a cleared transaction of both roots.
            if (r.kind == 0)
                continue;
            add(m_accountCounters[r.account], r.amount, r.accountStatus != 1);
            add(m_envelopeCounters[r.envelope], r.amount, r.envelopeStatus != 1);
        }
    }

    // Replaces the computed counters of one node, to make a file whose trees disagree.
    void setAccountCounters(qint32 id, Counters c) { m_accountCounters[id] = c; }
    // Replaces all three figures, so a field left out of c becomes 0 and does not keep its
    // computed value.
    void setEnvelopeCounters(qint32 id, Counters c) { m_envelopeCounters[id] = c; }

    // The uncompressed block: the five parts.
    QByteArray block() const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Set before the first write, because the encoding of types such as QDate and QVariantMap
        // depends on it. The parts carry no length or marker, so their order is part of the
        // format.
        out.setVersion(m_versions.stream);
        writeStore(out);
        writeEnvelopePart(out);
        writeAccountPart(out);
        writeSettingsPart(out);
        writeTemplatePart(out);
        return bytes;
    }

    // The whole file around a block (by default this budget's, compressed with qCompress).
    QByteArray file(qint32 openCount = 4, QDate created = QDate(2020, 2, 29)) const
    {
        return fileAround(qCompress(block()), openCount, created);
    }

    // Takes the compressed bytes as given, so a test can wrap a damaged or foreign block in a
    // well-formed header.
    QByteArray fileAround(const QByteArray& compressed, qint32 openCount = 4,
                          QDate created = QDate(2020, 2, 29)) const
    {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Fixed at 12 whatever m_versions.stream says: the block's stream version is itself a
        // field of this header, so the header cannot depend on it.
        out.setVersion(12);
        out << qint32(0xF736C91D) << m_versions.stream << m_versions.format << m_versions.header;
        // Header version 1 has neither optional field, version 2 has the open count, and version 3
        // adds the creation date.
        if (m_versions.header >= 2)
            out << openCount;
        if (m_versions.header >= 3)
            out << created;
        out << compressed;
        return bytes;
    }

    void writeStore(QDataStream& out) const
    {
        const qint32 v = m_versions.store;
        out << v << qint32(m_budget.records.size());
        for (const FileRecord& r : m_budget.records) {
            out << r.kind << r.account << r.envelope << r.parent << r.partner << r.date
                << r.postDate << r.accountStatus << r.envelopeStatus << r.amount;
            // Texts have fixed widths in 16-bit units, so each record's texts take the same space:
            // 208 units or 416 bytes in version 6, and 184 units or 368 bytes before it, when the
            // signature had 40.
            units(out, r.code, 16);
            units(out, r.memo, 64);
            units(out, r.payee, 64);
            units(out, r.signature, v < 6 ? 40 : 64);
            // Store versions 2 and 3 have one more 32-bit field at the end of each record, written
            // as zero.
            if (v == 2 || v == 3)
                out << qint32(0);
        }
        // The free list begins with version 3, so version 3 has both the extra field and the list,
        // and version 2 only the field.
        if (v < 3)
            return;
        QList<qint32> freeList;
        // A list that is set but empty is written as empty even when free records exist, which
        // makes a file whose list and records disagree. Left unset for smallBudget(), it comes out
        // as the single xid 3.
        if (m_budget.freeList) {
            freeList = *m_budget.freeList;
        } else {
            for (qint32 xid = 0; xid < m_budget.records.size(); ++xid) {
                if (m_budget.records.at(xid).kind == 0)
                    freeList.append(xid);
            }
        }
        out << freeList;
    }

    void writeEnvelopePart(QDataStream& out) const
    {
        out << m_versions.envelopePart;
        writeEnvelope(out, m_budget.envelopes);
        out << m_budget.envelopeNextId;
    }

    void writeAccountPart(QDataStream& out) const
    {
        out << m_versions.accountPart;
        writeAccount(out, m_budget.accounts);
        out << m_budget.accountNextId;
    }

    void writeSettingsPart(QDataStream& out) const
    {
        out << m_versions.settingsPart << m_budget.settings;
        if (m_versions.settingsPart >= 2)
            out << m_budget.fileStamp;
    }

    void writeTemplatePart(QDataStream& out) const
    {
        out << m_versions.templatePart << qint32(m_budget.templates.size());
        for (const FileTemplate& t : m_budget.templates)
            writeTemplate(out, t);
    }

    void writeTemplate(QDataStream& out, const FileTemplate& t) const
    {
        const qint32 v = m_versions.templateRecord;
        out << v << t.name << t.type << t.xid << t.partner << t.account << t.envelope << t.date
            << t.postDate;
        // Before version 4 each side has an extra 32-bit field between its dates and its statuses,
        // here and again for side 2.
        if (v < 4)
            out << qint32(0);
        out << t.accountStatus << t.envelopeStatus << t.code << t.memo << t.payee << t.signature
            << t.account2 << t.envelope2 << t.date2 << t.postDate2;
        if (v < 4)
            out << qint32(0);
        out << t.accountStatus2 << t.envelopeStatus2 << t.code2 << t.memo2 << t.payee2
            << t.signature2 << t.amount;
        // Both counts are written even when zero, account lines first. The recursion ends at
        // templates without lines.
        for (const QList<FileTemplate>* lines : {&t.actLines, &t.envLines}) {
            out << quint32(lines->size());
            for (const FileTemplate& line : *lines)
                writeTemplate(out, line);
        }
        // These fields follow the nested lines, so a reader must get through all the lines before
        // it reaches the outer template's own values.
        if (v >= 2)
            out << t.inPlan;
        if (v >= 3)
            out << t.count << t.period << t.span;
    }

private:
    static void add(Counters& c, qint64 amount, bool cleared)
    {
        ++c.count;
        c.balance += amount;
        if (cleared)
            c.cleared += amount;
    }

    // Writes exactly size units: longer text is cut and shorter text padded with zeros. "DEP" in
    // 16 units is 68, 69, 80 and thirteen zeros; text that fills the field has no closing zero.
    static void units(QDataStream& out, const QString& text, int size)
    {
        for (int i = 0; i < size; ++i)
            out << quint16(i < text.size() ? text.at(i).unicode() : 0);
    }

    void writeAccount(QDataStream& out, const FileAccount& a) const
    {
        // value() gives zeros for an account without records and adds no entry to the hash.
        const Counters c = m_accountCounters.value(a.id);
        out << m_versions.accountRecord << a.id << a.flags << a.name << a.type << a.description
            << c.count << c.balance << c.cleared << qint32(a.children.size());
        // The url stands between the child count and the children, whereas an envelope's version 2
        // fields come after its children.
        if (m_versions.accountRecord >= 2)
            out << a.url;
        for (const FileAccount& child : a.children)
            writeAccount(out, child);
    }

    void writeEnvelope(QDataStream& out, const FileEnvelope& e) const
    {
        const Counters c = m_envelopeCounters.value(e.id);
        out << m_versions.envelopeRecord << e.id << e.name << e.limit << e.description << e.inPlan
            << e.watchdog << c.count << c.balance << c.cleared << e.expanded
            << qint32(e.children.size());
        for (const FileEnvelope& child : e.children)
            writeEnvelope(out, child);
        // Written after the whole subtree, so for nested envelopes the innermost flags come first.
        if (m_versions.envelopeRecord >= 2)
            out << e.showBalance << e.showRecBalance;
    }

    FileBudget m_budget;
    FileVersions m_versions;
    QHash<qint32, Counters> m_accountCounters;
    QHash<qint32, Counters> m_envelopeCounters;
};

// A small budget with one of everything, consistent in every version:
//   accounts: root > group 1 "Bank" > checking 2, savings 3; card 4 under the root
//   envelopes: root > 1 "Food", 2 "Rent" > 3 "Deposit"
//   records: 0 simple income, 1-2 an account transfer, 3 free, 4-6 an account split with an
//   envelope line and a transfer line, 7-8 an envelope split with one line
//   templates: a simple one in the plan and an account split with two lines
inline FileBudget smallBudget()
{
    FileBudget b;
    // The initializers follow the struct's order, type before flags; writeAccount() puts flags
    // first and type after the name.
    FileAccount bank{1, 6, 2, u"Bank"_s, u"Main bank"_s, u"https://bank.example"_s, {}};
    bank.children.append({2, 0, 0, u"Checking"_s, {}, {}, {}});
    bank.children.append({3, 1, 0, u"Savings"_s, u"Rainy days"_s, {}, {}});
    b.accounts.children.append(bank);
    b.accounts.children.append({4, 2, 0, u"Card"_s, {}, {}, {}});
    b.accountNextId = 5;

    FileEnvelope food{1, u"Food"_s, 20000, u"Groceries"_s, true, true, true, true, false, {}};
    FileEnvelope rent{2, u"Rent"_s, 0, {}, true, false, false, false, true, {}};
    rent.children.append({3, u"Deposit"_s, 0, {}, false, false, true, true, true, {}});
    b.envelopes.children.append(food);
    b.envelopes.children.append(rent);
    b.envelopeNextId = 4;

    const QDate day(2024, 3, 15);
    auto record = [&](qint32 kind, qint32 account, qint32 envelope, qint64 amount) {
        FileRecord r;
        r.kind = kind;
        r.account = account;
        r.envelope = envelope;
        r.amount = amount;
        r.date = day;
        return r;
    };
    // Cleared on the account side only: envelopeStatus stays 1, so envelope 1 gets the 250000 in
    // its balance but not in its cleared sum.
    FileRecord income = record(2, 2, 1, 250000);
    income.payee = u"Employer"_s;
    income.code = u"DEP"_s;
    income.accountStatus = 3;
    income.postDate = day.addDays(1);
    income.signature = u"SIG-0001"_s;
    b.records.append(income);
    // The two sides name each other by position, 1 and 2, and cancel out, so the accounts' total
    // does not change.
    FileRecord out = record(1, 2, -1, -30000);
    out.partner = 2;
    out.payee = u"Transfer"_s;
    FileRecord in = record(1, 3, -1, 30000);
    in.partner = 1;
    in.payee = u"Transfer"_s;
    b.records.append(out);
    b.records.append(in);
    b.records.append(freeRecord());
    // The split's -12000 is -8000 from envelope 1 plus 4000 moved to account 4, where it counts as
    // +4000. Both lines name the split's position, 4, as parent.
    FileRecord split = record(3, 2, -1, -12000);
    split.payee = u"Market"_s;
    FileRecord line = record(5, -1, 1, -8000);
    line.parent = 4;
    line.memo = u"Market"_s;
    FileRecord xferLine = record(6, 4, -1, 4000);
    xferLine.parent = 4;
    xferLine.memo = u"Market"_s;
    b.records.append(split);
    b.records.append(line);
    b.records.append(xferLine);
    // Moves 5000 from envelope 1 to envelope 3. With all the records in, the account balances and
    // the envelope balances each add up to 242000.
    FileRecord envSplit = record(4, -1, 1, -5000);
    envSplit.payee = u"Move"_s;
    FileRecord envLine = record(7, -1, 3, 5000);
    envLine.parent = 7;
    envLine.memo = u"Move"_s;
    b.records.append(envSplit);
    b.records.append(envLine);

    FileTemplate rentTemplate;
    rentTemplate.name = u"Rent"_s;
    rentTemplate.type = 2;
    rentTemplate.account = 2;
    rentTemplate.envelope = 2;
    rentTemplate.amount = -90000;
    rentTemplate.payee = u"Landlord"_s;
    rentTemplate.inPlan = true;
    rentTemplate.span = 2;
    FileTemplate groceries;
    groceries.name = u"Groceries"_s;
    groceries.type = 3;
    groceries.account = 2;
    groceries.amount = -6000;
    groceries.payee = u"Market"_s;
    FileTemplate foodLine;
    foodLine.type = 5;
    foodLine.envelope = 1;
    foodLine.amount = -5000;
    FileTemplate cardLine;
    cardLine.type = 6;
    cardLine.account = 4;
    cardLine.amount = -1000;
    // The lines add up to the template's amount, -5000 and -1000 making -6000. The transfer line
    // keeps the split's sign here, unlike xferLine above, which is positive.
    groceries.actLines = {foodLine, cardLine};
    b.templates = {groceries, rentTemplate};

    b.settings.insert(u"XImportDialog.2.checkboxWatchFile"_s, true);
    b.settings.insert(u"XImportDialog.2.importWatchFile"_s, u"/home/user/bank.ofx"_s);
    return b;
}
