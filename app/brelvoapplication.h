#pragma once

#include "ipcblock.h"

#include <QApplication>

// The program's application object. It asks for the light colour scheme where Qt offers the
// choice, and turns files opened from the desktop into commands of the single-instance block,
// which the main window takes on a later idle tick.
class BrelvoApplication final : public QApplication
{
    Q_OBJECT
public:
    BrelvoApplication(int& argc, char** argv);

    // Each writes its command with the absolute form of path into the single-instance block
    // (see IpcBlock::post): 1 open a data file, 2 import QIF, 3 import OFX or QFX, 4 import CSV,
    // 5 open an allocation file. A missing first instance is not an error (NoBlock); a path
    // too long for the block is refused (PathTooLong) and left to the caller to report.
    static IpcBlock::PostResult postFileOpen(const QString& path);
    static IpcBlock::PostResult postQIFImport(const QString& path);
    static IpcBlock::PostResult postOFXImport(const QString& path);
    static IpcBlock::PostResult postCSVImport(const QString& path);
    static IpcBlock::PostResult postOpenAPW(const QString& path);

    // Posts the file of path by its getFileType code (data, QIF, OFX/QFX, CSV or allocation
    // file); a missing file or a file of another kind is not posted (NoBlock).
    static IpcBlock::PostResult postByType(int fileType, const QString& path);

protected:
    // A desktop file-open event is posted by the file's type and always counts as handled; a
    // path too long for the block is logged (at Critical) and dropped. Other events go to
    // QApplication.
    bool event(QEvent* e) override;
};
