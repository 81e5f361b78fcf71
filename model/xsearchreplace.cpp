/*
 * Rewrites the code, memo and payee of transactions by a search text or regular expression that
 * the constructor prepares once. processXItem hands each chosen field to processOne, which reads
 * the text, lets processField rewrite that copy and stores it only when it differs. mayChange runs
 * the same matching on a raw record, so that XManager::searchReplace can pass over a record before
 * a wrapper is made for it. The two matching paths must agree: a stricter mayChange would silently
 * lose replacements.
 */
#include "xsearchreplace.h"

#include "xitem.h"

#include <QVariant>

using namespace Qt::StringLiterals;

XSearchReplace::XSearchReplace(const XSearchReplaceData& data)
    : m_data(data)
    , m_lowerSearch(data.searchText.toLower())
{
    if (!m_data.regExp)
        return;
    // An empty expression becomes "\A(?:)\z" here, so it is no longer empty for the later checks
    // and matches just an empty field.
    if (m_data.wholeField) {
        // Anchored as a whole, so that an alternation cannot match part of the field; a
        // pattern the user anchored already stays correct inside the group. "\z", unlike "$",
        // does not match before a final line break, which is part of the field.
        m_data.searchText = u"\\A(?:"_s + m_data.searchText + u")\\z"_s;
    }
    m_regExp.setPattern(m_data.searchText);
    m_regExp.setPatternOptions(m_data.caseSensitive ? QRegularExpression::NoPatternOption
                                                    : QRegularExpression::CaseInsensitiveOption);
    m_regExp.optimize();
}

bool XSearchReplace::processField(XManager&, XItem&, QString& text) const
{
    // Kept for the comparison at the end, because a match alone is no change: replacing "a" by "a"
    // must not lead to a write.
    const QString before = text;
    if (m_data.regExp) {
        // An empty expression would match between every two characters.
        if (m_data.searchText.isEmpty() || !m_regExp.isValid())
            return false;
        text.replace(m_regExp, m_data.replaceText);
    } else if (m_data.wholeField) {
        const bool equal =
            m_data.caseSensitive ? text == m_data.searchText : text.toLower() == m_lowerSearch;
        if (equal)
            text = m_data.replaceText;
    } else {
        // An empty text would be found between every two characters.
        if (m_data.searchText.isEmpty())
            return false;
        text.replace(m_data.searchText, m_data.replaceText,
                     m_data.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    }
    return text != before;
}

// The field ends at its first zero unit or, when it is full, at size, so no terminator is
// required. A match gives true even if the replacement would restore the same text; processField
// settles that.
bool XSearchReplace::mayChangeText(const char16_t* field, int size) const
{
    int length = 0;
    while (length < size && field[length] != 0)
        ++length;
    const QStringView text(field, length);
    if (m_data.regExp) {
        if (m_data.searchText.isEmpty() || !m_regExp.isValid())
            return false;
        return m_regExp.match(text).hasMatch();
    }
    if (m_data.wholeField) {
        if (m_data.caseSensitive)
            return text == m_data.searchText;
        return text.toString().toLower() == m_lowerSearch;
    }
    if (m_data.searchText.isEmpty())
        return false;
    return text.contains(m_data.searchText,
                         m_data.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

bool XSearchReplace::mayChange(const XData& record) const
{
    return (m_data.code && mayChangeText(record.code, XData::CodeSize)) ||
           (m_data.memo && mayChangeText(record.memo, XData::TextSize)) ||
           (m_data.payee && mayChangeText(record.payee, XData::TextSize));
}

bool XSearchReplace::processOne(XManager& store, XItem& item, XDataField field)
{
    if (!item.canSetField(field))
        return false;
    QString text = item.getField(field).toString();
    if (!processField(store, item, text))
        return false;
    item.setField(field, text);
    return true;
}

bool XSearchReplace::processXItem(XManager& store, XItem& item)
{
    bool changed = false;
    if (m_data.code && processOne(store, item, XDataField::Code))
        changed = true;
    if (m_data.memo && processOne(store, item, XDataField::Memo))
        changed = true;
    if (m_data.payee && processOne(store, item, XDataField::Payee))
        changed = true;
    return changed;
}
