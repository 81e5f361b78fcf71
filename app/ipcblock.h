#pragma once

#include <QLockFile>
#include <QSharedMemory>
#include <QString>

#include <memory>

// The single-instance block: a piece of named shared memory through which later starts of the
// program, and files opened from the desktop, hand a command and a file path to the running
// (first) instance. There is no queue: a new command overwrites one not yet taken.
//
// Layout, 2052 bytes: a signed 32-bit command in native byte order, then a path field of 1024
// UTF-16 units in native byte order, zero-filled, of which at most 1023 are used, so the path
// always ends with a zero unit. Every access holds the block's own lock.
//
// Which process is the first instance is decided by a lock file in a per-user folder, not by
// the block itself: a block left behind by a crashed first instance would otherwise make every
// later start believe another copy runs. An IpcBlock object is the first instance's hold on
// both; the posting and reading functions make handles of their own for each use.
class IpcBlock final
{
public:
    enum Command : qint32
    {
        None = 0,           // nothing pending
        OpenDataFile = 1,   // open a data file
        ImportQif = 2,      // import a QIF statement
        ImportOfx = 3,      // import an OFX or QFX statement
        ImportCsv = 4,      // import a CSV statement
        OpenAllocation = 5, // open an allocation file
    };

    static constexpr int blockSize = 2052;
    static constexpr int pathUnits = 1024;
    static constexpr int maxPathUnits = pathUnits - 1;

    // Log category of the hand-over's entries.
    static constexpr int logCategory = 20;

    enum class PostResult
    {
        Posted,      // the command and path are in the block
        NoBlock,     // no first instance runs (or the block cannot be used); nothing written
        PathTooLong, // the absolute path needs more than maxPathUnits units; nothing written
    };

    // What a reader took from the block.
    struct Pending
    {
        qint32 command = None; // a Command; None when nothing was pending
        QString path;          // empty with None
    };

    // Holds nothing until claimFirstInstance.
    IpcBlock();
    // Releases the lock file and detaches from the block (which goes away with the last
    // attached process).
    ~IpcBlock();
    IpcBlock(const IpcBlock&) = delete;
    IpcBlock& operator=(const IpcBlock&) = delete;

    // Decides whether this process is the first instance. It is when it gets the lock file (a
    // lock left by a process that no longer runs is taken over); it then attaches to the block
    // left behind or creates it, clears it to zeros, and keeps both until destroyed. When
    // another live process holds the lock, this one is a second instance: false, nothing held.
    // When the lock file cannot be used at all, the block alone decides: attaching to an
    // existing block means a second instance, creating it a first. Call it once.
    bool claimFirstInstance();

    // The block's key: the environment variable BRELVO_IPC_KEY when set and not empty (tests
    // use it to run apart from each other and from the user's program), else
    // "BRELVO_IPC_BLOCK-" followed by the user id, so that each user has a block of their own.
    static QString key();
    // The lock file that marks the first instance: key() followed by ".lock" in the user's
    // runtime folder, or in a folder of the user's own (mode 0700) under the temporary folder
    // when there is no runtime folder. Empty when no such folder can be had.
    static QString lockFilePath();

    // Writes command and path (made absolute first) into the block under its lock. A path
    // longer than maxPathUnits units is never cut, since the cut path would name another file.
    // Nothing is reported here; the caller decides what a refusal means.
    static PostResult post(Command command, const QString& path);

    // The reader's side: takes the pending command and its path under the block's lock and
    // clears the command, so a command is acted on at most once. The path ends at its first
    // zero unit and has at most maxPathUnits units. A command outside 1..5 (a damaged block) is
    // cleared and reported as None. None when there is no usable block.
    static Pending take();

private:
    // Attaches to or creates the block as the first instance and clears it.
    void openBlock();

    std::unique_ptr<QLockFile> m_lock; // owned; null unless this process got the lock
    QSharedMemory m_block;
};
