#pragma once

// What every benchmark does before it measures: settings in a test location apart from the
// user's, each figure printed as soon as it is measured (also when the output goes to a
// file), and the number of transactions from the first argument.

#include <QByteArray>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cstdio>

// Before the QApplication: widgets draw offscreen unless a platform is chosen.
inline void useOffscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The transactions to generate: the first argument when there is one (at least 1), else
// fallback. Also moves the settings to the test location and flushes stdout by line.
inline int startBenchmark(int argc, char* argv[], int fallback)
{
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1)
        return std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    return fallback;
}
