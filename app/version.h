#pragma once

#include <QString>

// The program's version and release date, compiled in as texts ("major.minor.build" and
// "year-month-day"), and the numbers taken from them. A piece that is missing or is not a
// decimal number in the 32-bit range counts as 0.

int getVersionMajor();
int getVersionMinor();
// The build piece is cut at its first "-", so "239-beta" counts as 239.
int getVersionBuild();
int getVersionYear();
int getVersionMonth();
int getVersionDay();
// "<major>.<minor> Build <build>", as the splash screen shows it.
QString getVersionString();

namespace Version {

// The built-in texts.
QString versionText();
QString releaseDateText();

// Piece `piece` (0, 1, 2) of a version text split at "."; piece 2 is cut at its first "-".
int versionPiece(const QString& version, int piece);
// Piece `piece` (0 year, 1 month, 2 day) of a date text split at "-".
int datePiece(const QString& date, int piece);

} // namespace Version
