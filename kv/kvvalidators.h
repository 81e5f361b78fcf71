#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Validators that tidy a line edit rather than refuse keystrokes. Each one becomes a child of
// its line edit (so it goes with the field), reformats the field's text once when it is made,
// and again on every editingFinished of the field (focus lost, Enter): it reads whatever text
// stands there and writes the value back in its canonical form, or its no-value text when the
// text cannot be read. Because the connection is made in the constructor, the rewrite runs
// before any receiver of editingFinished connected later. A field whose whole text was
// selected has the whole new text selected afterwards (any other selection is dropped), and
// the field's modified flag is what it was before the rewrite. Nothing is reported or thrown.

// Money: the text as KvDecimal reads it (arithmetic and "$1,234.56" allowed; unreadable text
// is 0), written with KvDecimal::toString(flags).
class KvMoneyValidator final : public QObject
{
    Q_OBJECT

public:
    KvMoneyValidator(QLineEdit* edit, long flags);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    long m_flags;
};

// Dates: the text as KvDateTools::parse reads it, written with KvDateTools::fieldText(format),
// which widens the year to four digits where two would read back as another date (a typed
// "12/31/2080" stays 2080); an unreadable text becomes "none" with allowNone, else empty.
class KvDateValidator final : public QObject
{
    Q_OBJECT

public:
    KvDateValidator(QLineEdit* edit, const QString& format, bool allowNone);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    QString m_format;
    bool m_allowNone;
};

// Times: the text read as "H:m" (or in `format`, so that the validator's own output reads
// back), written with QTime::toString(format); an unreadable text becomes noneText.
class KvTimeValidator final : public QObject
{
    Q_OBJECT

public:
    KvTimeValidator(QLineEdit* edit, const QString& format, const QString& noneText);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    QString m_format;
    QString m_noneText;
};

// Whole numbers: the text's decimal int (0 when it holds none), raised to min and then
// lowered to max, written as plain digits. With min above max every text becomes max.
class KvIntValidator final : public QObject
{
    Q_OBJECT

public:
    KvIntValidator(QLineEdit* edit, int min, int max);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    int m_min;
    int m_max;
};

// Numbers: the text evaluated as arithmetic (Kv::StringTools::evaluate), raised to min unless
// min is 0 and then lowered to max unless max is 0 (a bound of 0 is no bound), written as
// prefix, the value ("g" format with `precision` significant digits) and suffix. A prefix at
// the start and a suffix at the end of the text are ignored when reading, so the validator's
// own output reads back. A text that is not arithmetic (the evaluation gives NaN, which no
// bound replaces) becomes an empty text rather than "nan" with prefix and suffix.
class KvFloatValidator final : public QObject
{
    Q_OBJECT

public:
    KvFloatValidator(QLineEdit* edit, int precision, double min, double max, const QString& prefix,
                     const QString& suffix);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    int m_precision;
    double m_min;
    double m_max;
    QString m_prefix;
    QString m_suffix;
};

// Lists of whole numbers: the text read as KvIntList, written with its toString(); a list
// without items becomes noneText.
class KvIntListValidator final : public QObject
{
    Q_OBJECT

public:
    KvIntListValidator(QLineEdit* edit, bool allowDuplicates, const QString& noneText);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    bool m_allowDuplicates;
    QString m_noneText;
};

// Lists of numbers: the text read as KvFloatList, written with its toString(); a list without
// items becomes noneText.
class KvFloatListValidator final : public QObject
{
    Q_OBJECT

public:
    KvFloatListValidator(QLineEdit* edit, bool allowDuplicates, const QString& noneText);

public slots:
    void onEdit();

private:
    QLineEdit* m_edit; // not owned: our parent
    bool m_allowDuplicates;
    QString m_noneText;
};
