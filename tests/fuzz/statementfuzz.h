#pragma once

// What every statement reader must give for any bytes at all: lines with a valid date and an
// amount the store takes. Anything else (and any crash, sanitizer report or hang) is a
// finding.

#include "ximportitem.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace statementfuzz {

// The day the readers take as today, so that a run does not depend on the clock.
inline const QDate today{2024, 3, 1};

inline void setUp()
{
    static const bool done = [] {
        // Broken input makes Qt warn; the findings are crashes and broken lines, not warnings.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        return true;
    }();
    (void)done;
}

inline void check(const std::vector<XImportItem>& lines, const char* reader)
{
    for (const XImportItem& line : lines) {
        if (!line.date.isValid()) {
            std::fprintf(stderr, "%s: a line without a valid date\n", reader);
            std::abort();
        }
        if (!line.amount.isStorable()) {
            std::fprintf(stderr, "%s: an amount the store refuses\n", reader);
            std::abort();
        }
    }
}

// The input's bytes, not copied.
inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace statementfuzz
