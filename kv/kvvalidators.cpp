#include "kvvalidators.h"

#include "kvdatetools.h"
#include "kvdecimal.h"
#include "kvnumberlist.h"
#include "kvstring.h"

#include <QDate>
#include <QLineEdit>
#include <QTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Writes the canonical text into the field without taking from the user what the rewrite
// alone would: a select-all stays a select-all (so typing replaces the value, as it would
// have), and a field nobody edited is not reported as edited.
void rewrite(QLineEdit* edit, const QString& text)
{
    const bool allSelected = edit->selectedText() == edit->text();
    const bool modified = edit->isModified();
    edit->setText(text);
    if (allSelected)
        edit->selectAll();
    edit->setModified(modified);
}

} // namespace

KvMoneyValidator::KvMoneyValidator(QLineEdit* edit, long flags)
    : QObject(edit)
    , m_edit(edit)
    , m_flags(flags)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvMoneyValidator::onEdit);
}

void KvMoneyValidator::onEdit()
{
    rewrite(m_edit, KvDecimal(m_edit->text()).toString(int(m_flags)));
}

KvDateValidator::KvDateValidator(QLineEdit* edit, const QString& format, bool allowNone)
    : QObject(edit)
    , m_edit(edit)
    , m_format(format)
    , m_allowNone(allowNone)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvDateValidator::onEdit);
}

void KvDateValidator::onEdit()
{
    const QDate date = KvDateTools::parse(m_edit->text());
    if (date.isValid())
        rewrite(m_edit, KvDateTools::fieldText(date, m_format));
    else
        rewrite(m_edit, m_allowNone ? u"none"_s : QString());
}

KvTimeValidator::KvTimeValidator(QLineEdit* edit, const QString& format, const QString& noneText)
    : QObject(edit)
    , m_edit(edit)
    , m_format(format)
    , m_noneText(noneText)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvTimeValidator::onEdit);
}

void KvTimeValidator::onEdit()
{
    const QString text = m_edit->text();
    QTime time = QTime::fromString(text, u"H:m"_s);
    // A format such as "h:mm AP" does not read as "H:m": without this second reading the
    // field would lose its own time the next time editing finishes.
    if (!time.isValid())
        time = QTime::fromString(text, m_format);
    rewrite(m_edit, time.isValid() ? time.toString(m_format) : m_noneText);
}

KvIntValidator::KvIntValidator(QLineEdit* edit, int min, int max)
    : QObject(edit)
    , m_edit(edit)
    , m_min(min)
    , m_max(max)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvIntValidator::onEdit);
}

void KvIntValidator::onEdit()
{
    // Not std::clamp: with min above max the upper bound wins, and std::clamp forbids that.
    int value = m_edit->text().toInt();
    value = std::max(value, m_min);
    value = std::min(value, m_max);
    rewrite(m_edit, QString::number(value));
}

KvFloatValidator::KvFloatValidator(QLineEdit* edit, int precision, double min, double max,
                                   const QString& prefix, const QString& suffix)
    : QObject(edit)
    , m_edit(edit)
    , m_precision(precision)
    , m_min(min)
    , m_max(max)
    , m_prefix(prefix)
    , m_suffix(suffix)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvFloatValidator::onEdit);
}

void KvFloatValidator::onEdit()
{
    // The prefix and suffix are ours, not arithmetic: left in, they would make the field's
    // own value unreadable and wipe it the next time editing finishes.
    QString text = m_edit->text();
    if (!m_prefix.isEmpty() && text.startsWith(m_prefix))
        text.remove(0, m_prefix.size());
    if (!m_suffix.isEmpty() && text.endsWith(m_suffix))
        text.chop(m_suffix.size());

    double value = Kv::StringTools::evaluate(text);
    if (std::isnan(value)) {
        rewrite(m_edit, QString());
        return;
    }
    if (m_min != 0)
        value = std::max(value, m_min);
    if (m_max != 0)
        value = std::min(value, m_max);
    rewrite(m_edit, m_prefix % QString::number(value, 'g', m_precision) % m_suffix);
}

KvIntListValidator::KvIntListValidator(QLineEdit* edit, bool allowDuplicates,
                                       const QString& noneText)
    : QObject(edit)
    , m_edit(edit)
    , m_allowDuplicates(allowDuplicates)
    , m_noneText(noneText)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvIntListValidator::onEdit);
}

void KvIntListValidator::onEdit()
{
    const KvIntList list(m_edit->text(), m_allowDuplicates);
    rewrite(m_edit, list.items().isEmpty() ? m_noneText : list.toString());
}

KvFloatListValidator::KvFloatListValidator(QLineEdit* edit, bool allowDuplicates,
                                           const QString& noneText)
    : QObject(edit)
    , m_edit(edit)
    , m_allowDuplicates(allowDuplicates)
    , m_noneText(noneText)
{
    onEdit();
    connect(m_edit, &QLineEdit::editingFinished, this, &KvFloatListValidator::onEdit);
}

void KvFloatListValidator::onEdit()
{
    const KvFloatList list(m_edit->text(), m_allowDuplicates);
    rewrite(m_edit, list.items().isEmpty() ? m_noneText : list.toString());
}
