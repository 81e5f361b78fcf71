#pragma once

#include <QString>

#include <chrono>
#include <memory>

// The single-instance block: a piece of shared memory through which later starts of the
// program, and files opened from the desktop, hand a command and a file path to the running
// (first) instance. There is no queue: a new command overwrites one not yet taken.
//
// Layout, 2052 bytes: a signed 32-bit command in native byte order, then a path field of 1024
// UTF-16 units in native byte order, zero-filled, of which at most 1023 are used, so the path
// always ends with a zero unit. Every access holds the block's own lock, a System V semaphore.
//
// Which process is the first instance is decided by a lock file in a per-user folder, not by
// the block itself: a block left behind by a crashed first instance would otherwise make every
// later start believe another copy runs. The lock is an exclusive flock on that file, held for
// the life of the first instance; the kernel drops it however the process ends.
//
// Every other user of the machine can see and create System V objects, and a name known in
// advance can be taken by them first. So the first instance always makes a new shared memory
// segment and semaphore of its own (mode 0600, no key) and writes their ids into a file in the
// same private folder as the lock file; nobody else can write there. Every use checks, before
// it reads, writes or waits on anything, that both objects belong to this user, were created
// by this user and give no access to the group or others, and no wait on the lock lasts
// longer than lockWait. What fails the check is never used, and never removed either.
//
// The lock file and the ids file are only ever opened as plain files: a link is not followed
// and a pipe, a folder or a device at either name is not opened at all (a pipe would hold the
// open up for good). An ids file that is no plain file makes the block unusable.
//
// An IpcBlock object is the first instance's hold on the lock file and the block; the posting
// and reading functions open the block anew for each use.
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

    // The longest a start or a post waits for the block's lock. A lock held that long is taken
    // as stuck: the hand-over is given up. The reader on the window's idle tick never waits.
    static constexpr std::chrono::milliseconds lockWait{3000};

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

    // The System V ids of the block's shared memory segment and of the semaphore that locks
    // it; -1 for none.
    struct SystemIds
    {
        int memory = -1;
        int lock = -1;
        bool operator==(const SystemIds&) const = default;
    };

    // Holds nothing until claimFirstInstance.
    IpcBlock();
    // Removes the block this object made (with the file naming it) and releases the lock file.
    ~IpcBlock();
    IpcBlock(const IpcBlock&) = delete;
    IpcBlock& operator=(const IpcBlock&) = delete;

    // Decides whether this process runs as a first instance (true) or hands its file to the
    // one that runs (false). Call it once.
    //
    // The process is a first instance when it gets the lock. A lock file is the lock of a live
    // process only while some process holds its flock; a plain file nobody holds is taken over
    // whatever it holds, at once, and anything else at that name (a folder, a link, a pipe) is
    // no lock: it is removed first (a folder only when empty, a link but never what it leads
    // to). Where it cannot be removed, this process runs alone at once and the log says why.
    // A first instance then removes the block a crashed first instance left behind (when that
    // block passes the check), makes a new one and publishes it.
    //
    // When another live process holds the lock, this one is a second instance only when that
    // process's block can be used: it passes the check and its lock is free within lockWait (a
    // block not yet published is waited for as long). Otherwise this process runs as a first
    // instance too, without taking files from others, and the log says why.
    //
    // When the lock file cannot be used at all (it cannot be made or opened, say), a block that
    // can be used means a second instance; otherwise this process makes one and is a first
    // instance.
    //
    // A first instance without a block of its own (it could not make one, runs beside a first
    // instance that cannot be reached, or cannot remove what stands in the lock file's place)
    // keeps what this process posts for its own take.
    bool claimFirstInstance();

    // True when this object runs a block that other starts can hand files to.
    bool takesHandOver() const { return m_ids.memory >= 0; }

    // The block's key: the environment variable BRELVO_IPC_KEY when set and not empty (tests
    // use it to run apart from each other and from the user's program), else
    // "BRELVO_IPC_BLOCK-" followed by the user id, so that each user has a block of their own.
    static QString key();
    // The lock file that marks the first instance: key() followed by ".lock" in the user's
    // runtime folder, or in a folder of the user's own (mode 0700) under the temporary folder
    // when there is no private runtime folder. Empty when no such folder can be had.
    static QString lockFilePath();
    // The file in the same folder through which the first instance publishes its block:
    // key() followed by ".ids", holding the segment id and the semaphore id as two decimal
    // numbers separated by a space. Empty when there is no private folder.
    static QString idsFilePath();
    // The ids the file names now; both -1 when there is no such file, it is no plain file or
    // it cannot be read.
    static SystemIds systemIds();

    // True when a running first instance's block passes the check and its lock can be had
    // within lockWait.
    static bool reachable();

    // Writes command and path (made absolute first) into the block under its lock. A path
    // longer than maxPathUnits units is never cut, since the cut path would name another file.
    // Nothing is reported here; the caller decides what a refusal means.
    static PostResult post(Command command, const QString& path);

    // The reader's side: takes the pending command and its path under the block's lock and
    // clears the command, so a command is acted on at most once. The path ends at its first
    // zero unit and has at most maxPathUnits units. A command outside 1..5 (a damaged block) is
    // cleared and reported as None. None, without waiting, when there is no usable block or
    // its lock is held at the moment; the command then stays for a later call.
    static Pending take();

private:
    class HeldLock;

    // Removes what a crashed first instance left (only objects that pass the check).
    static void removeLeftOver();
    // Makes a new block and publishes it; when it cannot, this process runs alone.
    void makeBlock();
    // From now on this process takes files from nobody and keeps its own posts; why goes to
    // the log.
    void runAlone(const QString& why);

    std::unique_ptr<HeldLock> m_lock;  // owned; null unless this process got the lock
    SystemIds m_ids;                   // the block this object made; -1 when none
    Pending m_ownPost;                 // what this process posted while it runs alone
};
