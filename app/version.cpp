/*
 * Joins the build's version macros into one text and cuts that text, like the release date, back
 * into numbers on request. The getters pass the built-in texts through versionPiece or datePiece,
 * which both end in number.
 */
#include "version.h"

using namespace Qt::StringLiterals;

// The version numbers come from the build (the project version), so the program and its
// package can never disagree about them.
#define BRELVO_STRINGIFY2(x) #x
// The extra level expands the argument first; # alone would quote the macro's name instead of its
// value.
#define BRELVO_STRINGIFY(x) BRELVO_STRINGIFY2(x)

namespace {

constexpr char versionLiteral[] = BRELVO_STRINGIFY(BRELVO_VERSION_MAJOR) "." BRELVO_STRINGIFY(
    BRELVO_VERSION_MINOR) "." BRELVO_STRINGIFY(BRELVO_VERSION_BUILD);
constexpr char releaseDateLiteral[] = "2025-11-25";

int number(const QString& piece)
{
    bool ok = false;
    // Base 10 reads a padded month such as "08" as 8; base 0 would take it for octal and fail.
    const int value = piece.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

namespace Version {

QString versionText()
{
    return QString::fromLatin1(versionLiteral);
}

QString releaseDateText()
{
    return QString::fromLatin1(releaseDateLiteral);
}

int versionPiece(const QString& version, int piece)
{
    // A piece past the end comes back empty, which number turns into 0.
    QString text = version.section(u'.', piece, piece);
    // Without this cut, toInt would reject "239-beta" whole.
    if (piece == 2)
        text = text.section(u'-', 0, 0);
    return number(text);
}

int datePiece(const QString& date, int piece)
{
    return number(date.section(u'-', piece, piece));
}

} // namespace Version

int getVersionMajor()
{
    return Version::versionPiece(Version::versionText(), 0);
}

int getVersionMinor()
{
    return Version::versionPiece(Version::versionText(), 1);
}

int getVersionBuild()
{
    return Version::versionPiece(Version::versionText(), 2);
}

int getVersionYear()
{
    return Version::datePiece(Version::releaseDateText(), 0);
}

int getVersionMonth()
{
    return Version::datePiece(Version::releaseDateText(), 1);
}

int getVersionDay()
{
    return Version::datePiece(Version::releaseDateText(), 2);
}

QString getVersionString()
{
    return u"%1.%2 Build %3"_s.arg(getVersionMajor()).arg(getVersionMinor()).arg(getVersionBuild());
}
