#pragma once

#include "xdata.h"

#include <QMap>
#include <QRegularExpression>
#include <QString>

class XItem;
class XManager;

// The choices of one search-and-replace run over a register's transactions.
struct XSearchReplaceData
{
    bool code = false;  // search the code
    bool memo = false;  // search the memo
    bool payee = false; // search the payee
    QString searchText; // the text, or the regular expression, to find
    bool caseSensitive = false;
    bool regExp = false;     // searchText is a regular expression
    bool wholeField = false; // searchText must match the whole field
    QString replaceText;     // with a regular expression it may refer to groups as \1, \2, ...
    // Filled by the register for its own use; the engine does not read them.
    QMap<int, QString> accounts;
    QMap<int, QString> envelopes;
};

// The search-and-replace engine: prepares the pattern once, then rewrites the chosen fields
// of one transaction after another through the guarded change of XItem::setField, so every
// rule of the record kinds applies and every change is announced.
//
// An empty search text changes nothing, except that with wholeField it matches (and
// replaces) an empty field. With regExp and wholeField the expression must match the whole
// field: "a|b" does not match inside "abc". An invalid expression changes nothing.
class XSearchReplace final
{
public:
    explicit XSearchReplace(const XSearchReplaceData& data);

    // Rewrites the chosen fields (code, memo, payee, in this order) that the item's kind lets
    // change; a field it does not let change is skipped. Returns true when the search changed
    // the text of at least one field (even when the kind's rules then wrote something else
    // back). The messages of XItem::setField pass through.
    bool processXItem(XManager& store, XItem& item);

    // Applies the search and replace to text in place; true when text changed. The store and
    // the item are not used.
    bool processField(XManager& store, XItem& item, QString& text) const;

    // False when processXItem certainly leaves the record's chosen fields as they are: a test
    // on the record alone, so that a run over many transactions takes the wrappers of only
    // those it may change.
    bool mayChange(const XData& record) const;

    // The data as prepared, with the search text as it is used.
    const XSearchReplaceData& data() const { return m_data; }

private:
    bool processOne(XManager& store, XItem& item, XDataField field);
    bool mayChangeText(const char16_t* field, int size) const;

    XSearchReplaceData m_data;
    QRegularExpression m_regExp; // compiled once, when regExp is set
    QString m_lowerSearch;       // the search text in lower case, for whole fields in any case
};
