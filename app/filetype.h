#pragma once

#include <QString>

// The file-type codes of getFileType. They are plain ints because the file commands and the
// single-instance hand-over compare and pass them as such.
namespace FileType {
enum : int
{
    Data = 0,       // a data file: suffix "brv" and the data-file magic as first word
    Qif = 1,        // QIF bank statement: suffix "qif"
    Ofx = 2,        // OFX bank statement: suffix "ofx" or "qfx"
    Csv = 3,        // CSV bank statement: suffix "csv"
    Allocation = 4, // allocation file: suffix "apw"
    Missing = 5,    // the file does not exist
    Other = 6,      // anything else: a "brv" file without the magic or that cannot be read,
                    // and whatever is not a regular file
};
} // namespace FileType

// The kind of the file at path, as one of the FileType codes. Only a regular file (or a link
// to one) has a kind of its own: a folder, a pipe or a device is Other at once, without being
// opened. The suffix after the last dot decides, in any letter case; a data file must also
// begin with the data-file magic (read big-endian), else it is Other. Never fails and never
// waits: a missing file (or a dangling link) is Missing, an unreadable data file is Other.
int getFileType(const QString& path);
