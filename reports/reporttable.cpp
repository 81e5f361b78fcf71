/*
 * Turns a listing's titles and rows into clipboard or CSV text. Both outputs take the same path:
 * they fetch the titles, ask once for each titled column whether it holds money or dates, then
 * build one line per row with those answers. The line of titles is built without them, so a title
 * is guarded as text even above a money column.
 */
#include "reporttable.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

ReportRows::~ReportRows() = default;

bool ReportRows::isMoneyOrDateColumn(int) const
{
    return false;
}

bool ReportRows::runsAsFormula(QStringView text)
{
    if (text.size() < 2)
        return false;
    switch (text.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return true;
    default:
        return false;
    }
}

QString ReportRows::inertText(const QString& text)
{
    return runsAsFormula(text) ? u'\'' + text : text;
}

QString ReportRows::inertCell(const QString& text)
{
    QString result = inertText(text);
    // Walks back from the end, so the apostrophes put in do not move what is still to be read.
    for (qsizetype i = result.size() - 1; i >= 0; --i) {
        const QChar c = result.at(i);
        // For a tab followed by "=1", inertText has already put an apostrophe before the tab; here
        // the piece after the tab gets its own, so both cells are text.
        if ((c == u'\t' || c == u'\n' || c == u'\r') &&
            runsAsFormula(QStringView(result).mid(i + 1)))
            result.insert(i + 1, u'\'');
    }
    return result;
}

QString ReportRows::clipboardLine(const QStringList& fields, const QList<bool>& moneyOrDate)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u'\t';
        // value() gives false past the end of the list, so a field without a known kind is guarded
        // as text.
        line += moneyOrDate.value(i) ? fields.at(i) : inertCell(fields.at(i));
    }
    return line + u'\n';
}

QString ReportRows::csvLine(const QStringList& fields, const QList<bool>& moneyOrDate)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        QString field = moneyOrDate.value(i) ? fields.at(i) : inertText(fields.at(i));
        // With no double quotation mark left inside, nothing in the field can end its quoting
        // early; commas and line breaks stay within it.
        field.replace(u'"', u'\'');
        line += u'"' + field + u'"';
    }
    return line + u'\n';
}

QList<bool> ReportRows::moneyOrDateColumns(qsizetype count, bool csv) const
{
    QList<bool> kinds;
    kinds.reserve(count);
    for (int c = 0; c < count; ++c)
        kinds.append(csv ? isCsvMoneyOrDateColumn(c) : isMoneyOrDateColumn(c));
    return kinds;
}

QString ReportRows::clipboardText() const
{
    const QStringList heads = titles();
    const QList<bool> kinds = moneyOrDateColumns(heads.size(), false);
    QString text = clipboardLine(heads);
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        text += clipboardLine(fields(row), kinds);
    return text;
}

void ReportRows::writeCsv(QTextStream& out) const
{
    const QStringList heads = csvTitles();
    const QList<bool> kinds = moneyOrDateColumns(heads.size(), true);
    out << csvLine(heads);
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        out << csvLine(csvFields(row), kinds);
}

QList<int> LetterReport::nameFirstWeights(int columns)
{
    QList<int> weights;
    if (columns <= 0)
        return weights;
    // Four columns give 275 - 100 = 175 for the name and 3 x 25 = 75 for the others. The name's
    // weight is positive only up to ten columns.
    weights.append(275 - 25 * columns);
    for (int c = 1; c < columns; ++c)
        weights.append(25);
    return weights;
}
