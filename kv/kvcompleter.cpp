#include "kvcompleter.h"

#include <QModelIndex>

QString KvCompleter::key(const QString& text)
{
    return text.toCaseFolded();
}

int KvCompleter::compare(const QString& aKey, const QString& a, const QString& bKey,
                         const QString& b)
{
    const int byKey = QString::compare(aKey, bKey, Qt::CaseSensitive);
    return byKey != 0 ? byKey : QString::compare(a, b, Qt::CaseSensitive);
}

KvCompleter::KvCompleter(QObject* parent)
    : QCompleter(parent)
{
    setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    setCompletionRole(KeyRole);
    // The keys are folded already: a case-insensitive search would fold them again, through
    // toLower in places, which is what loses entries.
    setCaseSensitivity(Qt::CaseSensitive);
    setSortedByKey(false);
}

KvCompleter::~KvCompleter() = default;

void KvCompleter::setSortedByKey(bool sorted)
{
    // The keys ascend by plain comparison, which is the case-sensitive order QCompleter
    // searches a sorted model by.
    setModelSorting(sorted ? QCompleter::CaseSensitivelySortedModel : QCompleter::UnsortedModel);
}

QStringList KvCompleter::splitPath(const QString& path) const
{
    return {key(path)};
}

QString KvCompleter::pathFromIndex(const QModelIndex& index) const
{
    return index.data(Qt::DisplayRole).toString();
}
