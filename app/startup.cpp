/*
 * Handles the edges of a program run: it posts a file named on the command line to the
 * single-instance block, and it turns an exception that escapes the program's body into a log
 * entry, a message box and an exit code. logCritical serves both and does nothing without a
 * logger.
 */
#include "startup.h"

#include "brelvoapplication.h"
#include "filetype.h"
#include "kvlogger.h"
#include "prompter.h"

#include <cstdio>

using namespace Qt::StringLiterals;

void Startup::logCritical(int category, const QString& text)
{
    if (Kv::Logger* logger = Kv::Logger::getSLogger())
        logger->log(category, Kv::Logger::Level::Critical, [text] { return text; });
}

Startup::HandOver Startup::handOver(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return HandOver::Nothing;

    const QString& path = arguments.at(1);
    const int type = getFileType(path);
    if (type != FileType::Qif && type != FileType::Ofx && type != FileType::Csv &&
        type != FileType::Allocation)
        return HandOver::Nothing;

    // Only PathTooLong counts as a refusal; other results are reported as Posted.
    if (BrelvoApplication::postByType(type, path) != IpcBlock::PostResult::PathTooLong)
        return HandOver::Posted;

    // A cut path would name another file, so the file is not handed over at all, and the
    // user who named it must learn why nothing happened.
    const QString message = u"Brelvo cannot take the file \"%1\": its full path is longer than "
                            u"%2 characters."_s.arg(path, QString::number(IpcBlock::maxPathUnits));
    logCritical(IpcBlock::logCategory, message);
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return HandOver::Refused;
}

int Startup::runGuarded(const std::function<int()>& body)
{
    // Declared outside the try so that logging and the box come after the catch block has ended
    // and the exception is gone.
    QString text;
    try {
        return body();
    } catch (const QString& message) {
        text = u"There has been a fatal error. Error message: %1"_s.arg(message);
    } catch (...) {
        text = u"There has been an unknown fatal error."_s;
    }
    logCritical(logCategory, text);
    Prompter::warning(nullptr, u"Fatal Error"_s, text);
    return failureExitCode;
}
