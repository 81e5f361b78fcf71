#pragma once

#include "xfilter.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <limits>
#include <map>
#include <vector>

class XManager;

// How much a statement payee resembles a record's import signature: 100 when they are equal;
// otherwise, when both are non-empty, the words of each (runs of ASCII letters, digits and "_")
// compared position by position, upper-cased: equal first words 40, second 20, third 10,
// fourth 5, a position counting only when both have a word there; 0 when either is empty.
int payeeWordScore(const QString& payee, const QString& signature);

// The first four words of a text, upper-cased, as payeeWordScore compares them.
QStringList payeeWords(const QString& text);

// Past records of an account whose import signature resembles a payee: records in use of the
// account, dated on or after since, whose payeeWordScore is above the threshold.
class XFilterPytoMatch final : public XFilter
{
public:
    XFilterPytoMatch(const QString& payee, int accountId, const QDate& since, int threshold);
    bool match(const XData& record) const override;

private:
    QString m_payee;
    qint32 m_accountId;
    QDate m_since;
    qint32 m_threshold;
};

// Guesses the envelope of a new statement line from the records an import made or confirmed
// before: when every record of the account since the look-back day whose signature resembles
// the line's payee (XFilterPytoMatch) went to one and the same envelope, that one. The records
// are grouped by signature once; the import tells of every record it signs or makes, so later
// lines see them as a fresh query of the store would.
class XEnvelopeGuesser final
{
public:
    XEnvelopeGuesser(const XManager& store, int accountId, const QDate& since, int threshold);

    // The envelope of every resembling record when they share one other than -1 (no
    // envelope); fallback when there is none, or they differ.
    int guess(const QString& payee, int fallback) const;

    // A record counted from now on (when XFilterPytoMatch's account and date rules take it),
    // or no longer, as it stands: call forget before its signature changes and count after.
    void count(const XData& record);
    void forget(const XData& record);

private:
    struct Group
    {
        QString signature;
        QStringList words;
        std::map<int, int> envelopes; // envelope id -> records
    };

    // No resembling record seen yet (envelope ids are -1 and up).
    static constexpr int NoEnvelopeYet = std::numeric_limits<int>::min();

    bool takes(const XData& record) const;
    int groupOf(const QString& signature);
    // Adds the group's envelopes to the one found so far; false once they disagree.
    static bool agree(const Group& group, int& envelope);

    qint32 m_accountId;
    QDate m_since;
    qint32 m_threshold;
    std::vector<Group> m_groups;
    QHash<QString, int> m_bySignature;
    // Per word position, the groups whose signature has that word there.
    QHash<QString, std::vector<int>> m_byWord[4];
};
