/*
 * Turns a file path into a command for the single-instance block. A file-open event is classified
 * by getFileType, postByType maps that code to one of the post functions, and each of these passes
 * its own command to IpcBlock::post. Nothing is opened or imported here: the command waits until
 * IpcBlock::take picks it up.
 */
#include "brelvoapplication.h"

#include "filetype.h"
#include "startup.h"

#include <QFileOpenEvent>
#include <QStyleHints>

using namespace Qt::StringLiterals;

BrelvoApplication::BrelvoApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    styleHints()->setColorScheme(Qt::ColorScheme::Light);
#endif
}

IpcBlock::PostResult BrelvoApplication::postFileOpen(const QString& path)
{
    return IpcBlock::post(IpcBlock::OpenDataFile, path);
}

IpcBlock::PostResult BrelvoApplication::postQIFImport(const QString& path)
{
    return IpcBlock::post(IpcBlock::ImportQif, path);
}

IpcBlock::PostResult BrelvoApplication::postOFXImport(const QString& path)
{
    return IpcBlock::post(IpcBlock::ImportOfx, path);
}

IpcBlock::PostResult BrelvoApplication::postCSVImport(const QString& path)
{
    return IpcBlock::post(IpcBlock::ImportCsv, path);
}

IpcBlock::PostResult BrelvoApplication::postOpenAPW(const QString& path)
{
    return IpcBlock::post(IpcBlock::OpenAllocation, path);
}

IpcBlock::PostResult BrelvoApplication::postByType(int fileType, const QString& path)
{
    switch (fileType) {
    case FileType::Data:
        return postFileOpen(path);
    case FileType::Qif:
        return postQIFImport(path);
    case FileType::Ofx:
        return postOFXImport(path);
    case FileType::Csv:
        return postCSVImport(path);
    case FileType::Allocation:
        return postOpenAPW(path);
    default:
        // Reached for Missing and Other: a "txt" file has code 6, so no post function runs and the
        // block is not even looked for.
        return IpcBlock::PostResult::NoBlock;
    }
}

bool BrelvoApplication::event(QEvent* e)
{
    // This test must come first, because the cast below is valid only for a FileOpen event.
    if (e->type() != QEvent::FileOpen)
        return QApplication::event(e);

    const QString path = static_cast<QFileOpenEvent*>(e)->file();
    // Nothing is shown for a refused file, so the log must hold why it did not open.
    if (postByType(getFileType(path), path) == IpcBlock::PostResult::PathTooLong)
        Startup::logCritical(
            IpcBlock::logCategory,
            u"Opened file not taken: its path is longer than %1 characters: %2"_s.arg(
                QString::number(IpcBlock::maxPathUnits), path));
    return true;
}
