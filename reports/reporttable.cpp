#include "reporttable.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

ReportRows::~ReportRows() = default;

QString ReportRows::clipboardLine(const QStringList& fields)
{
    return fields.join(u'\t') + u'\n';
}

QString ReportRows::csvLine(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        QString field = fields.at(i);
        field.replace(u'"', u'\'');
        line += u'"' + field + u'"';
    }
    return line + u'\n';
}

QString ReportRows::clipboardText() const
{
    QString text = clipboardLine(titles());
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        text += clipboardLine(fields(row));
    return text;
}

void ReportRows::writeCsv(QTextStream& out) const
{
    out << csvLine(csvTitles());
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        out << csvLine(csvFields(row));
}

QList<int> LetterReport::nameFirstWeights(int columns)
{
    QList<int> weights;
    if (columns <= 0)
        return weights;
    weights.append(275 - 25 * columns);
    for (int c = 1; c < columns; ++c)
        weights.append(25);
    return weights;
}
