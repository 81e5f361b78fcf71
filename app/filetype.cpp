#include "filetype.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// First 32-bit word of every data file, stored big-endian.
constexpr quint32 dataFileMagic = 0xF736C91D;

// Opens path for reading only when it is still a regular file. The name may have been
// replaced by a pipe since it was looked at, and a plain open of a pipe waits for a writer:
// the open does not wait, and what it opened is checked before anything is read.
bool openRegular(QFile& file, const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

int dataFileType(const QString& path)
{
    QFile file;
    if (!openRegular(file, path))
        return FileType::Other;
    QDataStream in(&file);
    quint32 magic = 0;
    in >> magic; // a file shorter than four bytes leaves 0, which is not the magic
    return magic == dataFileMagic ? FileType::Data : FileType::Other;
}

} // namespace

int getFileType(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return FileType::Missing;
    // Folders, pipes and devices are no files the program reads, whatever their name; reading a
    // named pipe would wait for a writer that may never come.
    if (!info.isFile())
        return FileType::Other;

    const QString suffix = info.suffix().toUpper();
    if (suffix == "BRV"_L1)
        return dataFileType(path);
    if (suffix == "QIF"_L1)
        return FileType::Qif;
    if (suffix == "OFX"_L1 || suffix == "QFX"_L1)
        return FileType::Ofx;
    if (suffix == "CSV"_L1)
        return FileType::Csv;
    if (suffix == "APW"_L1)
        return FileType::Allocation;
    return FileType::Other;
}
