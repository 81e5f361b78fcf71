#include "kvstring.h"

#include "kvevaluate_p.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace Kv {

namespace {

// Length is checked on the text as typed, before conversion, so the parser never sees a
// long text at all: a cap on what a person types as an amount, not on what UTF-8 makes of it.
bool tooLong(const QString& text)
{
    return text.size() > StringTools::maxExpressionLength;
}

} // namespace

double StringTools::evaluate(const QString& text)
{
    double value = std::numeric_limits<double>::quiet_NaN();
    if (tooLong(text))
        return value;
    detail::compileExpression(text.toStdString(), &value);
    return value;
}

bool StringTools::canEvaluate(const QString& text)
{
    if (tooLong(text))
        return false;
    return detail::compileExpression(text.toStdString(), nullptr);
}

std::pair<bool, double> StringTools::primitiveEval(const QString& text)
{
    static const QRegularExpression re(
        uR"(^\s*([+\-]?[.0-9]+)\s*([+\-*/<>\^])\s*([+\-]?[.0-9]+)\s*$)"_s);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {false, 0.0};

    // QString's conversion gives 0 for digits that are not a number ("1.2.3").
    const double a = m.captured(1).toDouble();
    const double b = m.captured(3).toDouble();
    switch (m.captured(2).at(0).unicode()) {
    case u'+':
        return {true, a + b};
    case u'-':
        return {true, a - b};
    case u'*':
        return {true, a * b};
    case u'/':
        if (b == 0.0)
            return {false, 0.0};
        return {true, a / b};
    case u'<':
        return {true, std::min(a, b)};
    case u'>':
        return {true, std::max(a, b)};
    case u'^':
        return {true, std::pow(a, b)};
    }
    return {false, 0.0};
}

QString StringTools::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    QString content = in.readAll();
    // A null text means "could not open"; an empty file that opened is an empty text.
    if (content.isNull())
        content = u""_s;
    return content;
}

bool StringTools::save(const QString& text, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << text;
    out.flush();
    // A full disk shows only when the buffered text is written out: report it rather than
    // claim a save that did not happen.
    return out.status() == QTextStream::Ok && file.flush() && file.error() == QFile::NoError;
}

QString StringTools::fixCase(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool startsWord = i == 0 || text.at(i - 1).isPunct() || text.at(i - 1).isSpace();
        result.append(startsWord ? c.toUpper() : c.toLower());
    }
    return result.trimmed();
}

QString StringTools::fixURLToken(const QString& text)
{
    static const QRegularExpression unsafe(uR"([/'"*#?$|@:` ])"_s);
    QString result = text;
    return result.replace(unsafe, u"_"_s);
}

QString StringTools::fixXMLToken(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            result += u"&quot;"_s;
            break;
        case u'&':
            result += u"&amp;"_s;
            break;
        case u'\'':
        case u'`':
            result += u"&apos;"_s;
            break;
        case u'<':
            result += u"&lt;"_s;
            break;
        case u'>':
            result += u"&gt;"_s;
            break;
        case 0:
            result += u'_';
            break;
        default:
            if (c.unicode() >= 256)
                result += u'_';
            else
                result += c;
        }
    }
    return result;
}

QString StringTools::tabifyCommas(const QString& text)
{
    if (text.isEmpty())
        return QString();
    QString result = text;
    bool quoted = false;
    for (QChar& c : result) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            c = u'\t';
    }
    return result;
}

QString StringTools::commafy(const QList<QString>& list)
{
    return list.join(u", "_s);
}

QList<QString> StringTools::uncommafy(const QString& text)
{
    return text.split(u", "_s, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

qsizetype StringTools::matchingChars(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a.at(i) == b.at(i))
        ++i;
    return i;
}

int StringTools::levenshteinDistance(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());

    // Only the previous row of the table is ever read, so two rows do.
    std::vector<int> previous(b.size() + 1);
    std::vector<int> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            if (a.at(i - 1) == b.at(j - 1))
                current[j] = previous[j - 1];
            else
                current[j] = 1 + std::min({previous[j - 1], current[j - 1], previous[j]});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

QString StringTools::humanReadable(long long count)
{
    if (count < 1000)
        return QString::number(count);

    // The exponent is counted on the integer itself: the logarithm of a double would round
    // counts just below a power of ten up to it.
    int e = 0;
    long long divisor = 1;
    for (long long rest = count; rest >= 10; rest /= 10)
        ++e;
    const int group = e / 3;
    for (int i = 0; i < group; ++i)
        divisor *= 1000;

    static const char16_t* const suffixes[] = {u"", u"K", u"M", u"G", u"T", u"P", u"E"};
    return QString::number(double(count) / double(divisor), 'f', 1) +
           QString::fromUtf16(suffixes[group]);
}

QString StringTools::formatSeconds(int seconds, bool shortForm)
{
    QString result;
    const int hours = seconds / 3600;
    const bool showHours = !shortForm || std::abs(seconds) >= 3600;
    if (showHours)
        result = u"%1:"_s.arg(hours, 2, 10, QLatin1Char('0'));

    const int left = seconds % 3600;
    if (!shortForm || hours != 0 || std::abs(left) >= 60)
        result += u"%1:%2"_s.arg(left / 60, 2, 10, QLatin1Char('0'))
                      .arg(left % 60, 2, 10, QLatin1Char('0'));
    else
        result += u"%1s"_s.arg(left);
    return result;
}

QString StringTools::uniqueString(QString text, const std::set<QString>& taken)
{
    static const QRegularExpression numbered(u"^(.*)-([0-9]+)$"_s);
    while (taken.contains(text)) {
        const QRegularExpressionMatch m = numbered.match(text);
        if (m.hasMatch()) {
            bool ok = false;
            // Counted in 64 bits so that the largest int still steps up instead of wrapping.
            const qint64 n = m.captured(2).toInt(&ok);
            text = m.captured(1) + u'-' + QString::number(ok ? n + 1 : 1);
        } else {
            text += u"-1"_s;
        }
    }
    return text;
}

} // namespace Kv
