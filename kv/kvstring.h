#pragma once

#include <QList>
#include <QString>

#include <set>
#include <utility>

namespace Kv {

// Static text tools. evaluate() is the one way the program turns typed or imported
// arithmetic into a number.
class StringTools final
{
public:
    StringTools() = delete;

    // The value of an arithmetic expression (numbers, + - * / ^ %, parentheses and the
    // built-in functions). NaN for text that is not a valid expression, for text longer than
    // maxExpressionLength, and for anything beyond plain arithmetic (loops, assignments,
    // variables, strings, returns).
    static double evaluate(const QString& text);
    // True when evaluate() would accept the text as an expression.
    static bool canEvaluate(const QString& text);
    static constexpr int maxExpressionLength = 1000;

    static std::pair<bool, double> primitiveEval(const QString& text);
    static QString load(const QString& path);
    static bool save(const QString& text, const QString& path);
    static QString fixCase(const QString& text);
    static QString fixURLToken(const QString& text);
    static QString fixXMLToken(const QString& text);
    static QString tabifyCommas(const QString& text);
    static QString commafy(const QList<QString>& list);
    static QList<QString> uncommafy(const QString& text);
    static qsizetype matchingChars(const QString& a, const QString& b);
    static int levenshteinDistance(const QString& a, const QString& b);
    static QString humanReadable(long long count);
    static QString formatSeconds(int seconds, bool shortForm);
    static QString uniqueString(QString text, const std::set<QString>& taken);
};

} // namespace Kv
