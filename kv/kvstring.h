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

    // "a op b" with one operator of + - * / < (smaller) > (larger) ^ and blanks around each
    // part: (true, value). (false, 0) for any other text and for a division by zero. Digits
    // that are not a number count as 0.
    static std::pair<bool, double> primitiveEval(const QString& text);
    // The whole file as UTF-8 text; a null text when it does not open (an empty file gives
    // an empty, not a null, text).
    static QString load(const QString& path);
    // Replaces the file's content with the text in UTF-8. False when the file does not open
    // or the text could not be written out.
    static bool save(const QString& text, const QString& path);
    // Title case: a character after punctuation or white space (and the first) in upper
    // case, every other in lower case; trimmed.
    static QString fixCase(const QString& text);
    // Each of / ' " * # ? $ | @ : ` and the space replaced by "_".
    static QString fixURLToken(const QString& text);
    // XML's special characters as entities; NUL and characters beyond Latin-1 as "_".
    static QString fixXMLToken(const QString& text);
    // Each "," outside double quotes as a tab; the quotes stay. An empty text gives a null one.
    static QString tabifyCommas(const QString& text);
    // The items joined with ", ".
    static QString commafy(const QList<QString>& list);
    // The text split at every ", ", empty parts kept.
    static QList<QString> uncommafy(const QString& text);
    // Count of leading UTF-16 units the two texts share.
    static qsizetype matchingChars(const QString& a, const QString& b);
    // Edit distance over UTF-16 units, case-sensitive, each insertion, deletion or
    // substitution counting 1.
    static int levenshteinDistance(const QString& a, const QString& b);
    // Below 1000 the plain count; above, one decimal and K, M, G, T, P or E for each step of
    // a thousand ("1.5K", "999999" gives "1000.0K").
    static QString humanReadable(long long count);
    // "hh:mm:ss". The short form leaves out the hours below an hour, and below a minute
    // gives only the seconds ("7s").
    static QString formatSeconds(int seconds, bool shortForm);
    // The text, or while it is taken, the text with its "-number" suffix counted up (or
    // "-1" appended): the first form not taken.
    static QString uniqueString(QString text, const std::set<QString>& taken);
};

} // namespace Kv
