#include "filetype.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// First 32-bit word of every data file, stored big-endian.
constexpr quint32 dataFileMagic = 0xF736C91D;

int dataFileType(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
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
