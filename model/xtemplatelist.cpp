#include "xtemplatelist.h"

#include "accountlist.h"
#include "envelopelist.h"

#include <QIODevice>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

XTemplateList::XTemplateList() = default;

XTemplateList::~XTemplateList() = default;

int XTemplateList::size() const
{
    return int(m_templates.size());
}

bool XTemplateList::exists(const QString& name) const
{
    return m_templates.contains(name);
}

XTemplate XTemplateList::getTemplate(const QString& name) const
{
    return m_templates.value(name);
}

QList<QString> XTemplateList::getTemplates(bool planOnly) const
{
    QList<QString> names;
    names.reserve(m_templates.size());
    for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it) {
        if (!planOnly || it->inPlan)
            names.append(it.key());
    }
    return names;
}

QString XTemplateList::create(const XTemplate& t)
{
    // A name that already carries a counter, such as a copy of "Rent (2)", is numbered afresh
    // from its base so counters never pile up ("Rent (2) (2)").
    static const QRegularExpression trailingCounter(u"[ ]*\\(\\d+\\)$"_s);

    XTemplate stored(t);
    const QString base = QString(t.name).remove(trailingCounter);
    stored.name = base;
    if (!m_templates.isEmpty() && m_templates.contains(base)) {
        for (int n = 2;; ++n) {
            stored.name = base + u" (%1)"_s.arg(n);
            if (!m_templates.contains(stored.name))
                break;
        }
    }
    const QString name = stored.name;
    auto it = m_templates.insert(name, std::move(stored));
    it->clearParticulars();
    emit changed();
    return name;
}

void XTemplateList::update(const QString& oldName, const XTemplate& t)
{
    if (t.name == oldName) {
        XTemplate& stored = m_templates[oldName];
        stored = t;
        stored.clearParticulars();
        emit changed();
        return;
    }
    m_templates.remove(oldName);
    create(t);
}

void XTemplateList::remove(const QString& name)
{
    m_templates.remove(name);
    emit changed();
}

void XTemplateList::clear()
{
    m_templates.clear();
    emit changed();
}

bool XTemplateList::isValid(const AccountList& accounts, const EnvelopeList& envelopes) const
{
    for (const XTemplate& t : m_templates) {
        if (!t.isValid(accounts, envelopes).ok)
            return false;
    }
    return true;
}

void XTemplateList::save(QDataStream& out) const
{
    out << PartVersion << qint32(m_templates.size());
    for (const XTemplate& t : m_templates)
        t.save(out);
}

namespace {

// Template amounts are added up over lines: together they must leave room in 64 bits.
constexpr qint64 MaxMagnitude = qint64(1) << 60;

bool addMagnitudes(const XTemplate& t, qint64& total)
{
    const qint64 cents = t.amount.count();
    if (cents < -MaxMagnitude || cents > MaxMagnitude)
        return false;
    total += cents < 0 ? -cents : cents;
    if (total > MaxMagnitude)
        return false;
    for (const QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
        for (const XTemplate& line : *lines) {
            if (!addMagnitudes(line, total))
                return false;
        }
    }
    return true;
}

// Every account or envelope id of t and its lines that names no node of the trees becomes -1.
void forgetMissingNodes(XTemplate& t, const AccountList& accounts, const EnvelopeList& envelopes)
{
    const auto account = [&accounts](qint32& id) {
        if (id != -1 && !accounts.accountExists(id))
            id = -1;
    };
    const auto envelope = [&envelopes](qint32& id) {
        if (id != -1 && !envelopes.envelopeExists(id))
            id = -1;
    };
    account(t.account);
    account(t.account2);
    envelope(t.envelope);
    envelope(t.envelope2);
    for (QList<XTemplate>* lines : {&t.actLines, &t.envLines}) {
        for (XTemplate& line : *lines)
            forgetMissingNodes(line, accounts, envelopes);
    }
}

} // namespace

void XTemplateList::load(QDataStream& in, const AccountList& accounts,
                         const EnvelopeList& envelopes)
{
    m_templates.clear();
    qint32 version = 0;
    qint32 count = 0;
    in >> version >> count;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (in.status() == QDataStream::Ok &&
        (count < 0 || qint64(count) > left / XTemplate::MinRecordBytes))
        in.setStatus(QDataStream::ReadCorruptData);
    // A cut-off part must not spin through a huge count of empty records.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        XTemplate t;
        t.load(in);
        qint64 magnitude = 0;
        if (in.status() == QDataStream::Ok && !addMagnitudes(t, magnitude))
            in.setStatus(QDataStream::ReadCorruptData);
        // A template is the user's work: what the trees no longer hold is let go of, the rest
        // is kept, and a template that cannot be booked says so when it is used.
        if (in.status() == QDataStream::Ok) {
            forgetMissingNodes(t, accounts, envelopes);
            m_templates.insert(t.name, std::move(t));
        }
    }
    emit changed();
}

void XTemplateList::accountDeleted(int id)
{
    bool modified = false;
    for (XTemplate& t : m_templates) {
        const XTemplate before(t);
        if (t.account == id)
            t.account = -1;
        if (t.account2 == id)
            t.account2 = -1;
        for (qsizetype i = t.actLines.size() - 1; i >= 0; --i) {
            if (t.actLines.at(i).account == id) {
                // The split stays balanced: its total drops by the removed line's part.
                t.amount -= t.actLines.at(i).amount;
                t.actLines.removeAt(i);
            }
        }
        if (!(t == before))
            modified = true;
    }
    if (modified)
        emit changed();
}

void XTemplateList::envelopeDeleted(int id, int newId)
{
    bool modified = false;
    const auto moveEnvelope = [id, newId](qint32& envelope) {
        if (envelope == id)
            envelope = newId;
    };
    for (XTemplate& t : m_templates) {
        const XTemplate before(t);
        moveEnvelope(t.envelope);
        moveEnvelope(t.envelope2);
        for (XTemplate& line : t.actLines)
            moveEnvelope(line.envelope);
        for (XTemplate& line : t.envLines)
            moveEnvelope(line.envelope);
        if (!(t == before))
            modified = true;
    }
    if (modified)
        emit changed();
}
