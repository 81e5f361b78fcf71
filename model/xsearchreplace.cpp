#include "xsearchreplace.h"

#include "xitem.h"

#include <QVariant>

using namespace Qt::StringLiterals;

XSearchReplace::XSearchReplace(const XSearchReplaceData& data)
    : m_data(data)
{
    if (!m_data.regExp)
        return;
    if (m_data.wholeField) {
        // Anchored as a whole, so that an alternation cannot match part of the field; a
        // pattern the user anchored already stays correct inside the group.
        m_data.searchText = u"^(?:"_s + m_data.searchText + u")$"_s;
    }
    m_regExp.setPattern(m_data.searchText);
    m_regExp.setPatternOptions(m_data.caseSensitive ? QRegularExpression::NoPatternOption
                                                    : QRegularExpression::CaseInsensitiveOption);
    m_regExp.optimize();
}

bool XSearchReplace::processField(XManager&, XItem&, QString& text) const
{
    const QString before = text;
    if (m_data.regExp) {
        // An empty expression would match between every two characters.
        if (m_data.searchText.isEmpty() || !m_regExp.isValid())
            return false;
        text.replace(m_regExp, m_data.replaceText);
    } else if (m_data.wholeField) {
        const bool equal = m_data.caseSensitive ? text == m_data.searchText
                                                : text.toLower() == m_data.searchText.toLower();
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
