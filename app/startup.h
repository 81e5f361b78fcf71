#pragma once

#include "kvlogger.h"

#include <QStringList>

#include <functional>

// The steps of main that decide what a start does and that end a failed run, kept apart from
// main so they can be tested without starting the program.
class Startup final
{
public:
    enum class HandOver
    {
        Nothing, // no bank statement or allocation file named: nothing posted
        Posted,  // the file was posted to the single-instance block (or there was none)
        Refused, // the file's path is too long for the block; the reason has been reported
    };

    // Exit code of a run that ends in failure.
    static constexpr int failureExitCode = 1;

    // The level main starts the process-wide logger at (on standard output): only Critical
    // entries are written. What ends a run is logged at Critical, so it is always written.
    static constexpr Kv::Logger::Level logLevel = Kv::Logger::Level::Critical;
    // Log category of the shell's fatal errors.
    static constexpr int logCategory = 21;

    // Writes text to the process-wide logger (when there is one) at Critical.
    static void logCritical(int category, const QString& text);

    Startup() = delete;

    // Looks at the first argument after the program path: a QIF, OFX/QFX or CSV statement or
    // an allocation file is posted to the single-instance block; a data file, a missing file
    // and any other file are not (the first instance opens a data file itself). A path too
    // long for the block is not posted: the reason goes to the log (at Critical) and to
    // standard error, and the result is Refused.
    static HandOver handOver(const QStringList& arguments);

    // Runs body and returns its result. A QString thrown out of it is shown as "Fatal Error"
    // with the message, anything else as an unknown fatal error, both through Prompter and
    // logged at Critical, and the result is then failureExitCode. body's locals are gone by
    // the time the box shows.
    static int runGuarded(const std::function<int()>& body);
};
