#pragma once

#include <QCompleter>
#include <QString>
#include <QStringList>

class QModelIndex;

// A completer that offers every entry beginning with the typed text, letter case ignored, for
// every letter alike. QCompleter's own case-insensitive search folds case in two ways that
// disagree for letters such as "İ", "ſ" and "ς" (its cache of earlier searches is keyed by
// QString::toLower, its comparisons fold case), and in a sorted model it can then miss those
// entries and their neighbours altogether. Here each entry's case is folded once, by its model,
// which answers key(text) in KeyRole; the typed text is folded the same way, the keys are
// compared case-sensitively, and the field receives the entry's display text.
//
// Unfiltered pop-up completion. Its model must answer KeyRole for every row.
class KvCompleter : public QCompleter
{
    Q_OBJECT

public:
    // The role in which a model answers an entry's key.
    static constexpr int KeyRole = Qt::UserRole + 0x4b43;

    // The form of a text that completion compares: its case folded, letter by letter, so
    // that the key of a text's beginning is the beginning of the text's key.
    static QString key(const QString& text);
    // The order of a sorted completion list: by key, and texts with equal keys (equal but for
    // letter case) by their exact comparison. Negative when (aKey, a) goes before (bKey, b).
    static int compare(const QString& aKey, const QString& a, const QString& bKey,
                       const QString& b);

    explicit KvCompleter(QObject* parent = nullptr);
    ~KvCompleter() override;

    // Whether the model's rows stand in the order of compare() (searched by binary search)
    // or in any order (searched row by row).
    void setSortedByKey(bool sorted);

    // The typed text as the key it is matched by.
    QStringList splitPath(const QString& path) const override;
    // The entry's display text, which the field receives.
    QString pathFromIndex(const QModelIndex& index) const override;
};
