#pragma once

// Names a completion list must offer for every beginning typed in any letter case: letters
// whose lower case and case folding differ ("İ", "ſ", "ς", "µ", the Kelvin sign), accents,
// and names equal but for letter case. And the check that one completer, typed into again and
// again as in a field over a session, offers each of them.

#include <QCompleter>
#include <QString>
#include <QStringList>

namespace completiontexts {

inline QStringList names()
{
    return {QStringLiteral("İstanbul Kebab"), QStringLiteral("istanbul döner"),
            QStringLiteral("Iris"),           QStringLiteral("ıslak"),
            QStringLiteral("ſtraße Café"),    QStringLiteral("Straße"),
            QStringLiteral("STRASSE"),        QStringLiteral("Zebra"),
            QStringLiteral("apple"),          QStringLiteral("Apple Store"),
            QStringLiteral("Éclair"),         QStringLiteral("éclair shop"),
            QStringLiteral("Ölmühle"),        QStringLiteral("Σίσυφος"),
            QStringLiteral("ςigma"),          QStringLiteral("µ-Shop"),
            QStringLiteral("Kelvin"),         QStringLiteral("\u212Aelvin Sign"),
            QStringLiteral("ǅemal"),          QStringLiteral("İİ")};
}

// The beginnings of the names, as typed and in upper and lower case where that is the same
// text but for letter case (the same length and equal by a case-insensitive comparison), that
// the completer does not offer their name for; "prefix -> name" each.
inline QStringList missed(QCompleter& completer)
{
    QStringList result;
    for (const QString& name : names()) {
        for (qsizetype letters = 1; letters <= name.size(); ++letters) {
            const QString typed = name.left(letters);
            for (const QString& prefix : {typed, typed.toUpper(), typed.toLower()}) {
                if (prefix.size() != typed.size() ||
                    QString::compare(prefix, typed, Qt::CaseInsensitive) != 0)
                    continue;
                completer.setCompletionPrefix(prefix);
                bool offered = false;
                for (int row = 0; !offered && completer.setCurrentRow(row); ++row)
                    offered = completer.currentCompletion() == name;
                if (!offered)
                    result.append(prefix + QStringLiteral(" -> ") + name);
            }
        }
    }
    result.removeDuplicates();
    return result;
}

} // namespace completiontexts
