#pragma once

#include "accountlist.h"
#include "envelopelist.h"
#include "settings.h"
#include "xmanager.h"
#include "xtemplatelist.h"

#include <QCoreApplication>
#include <QDate>
#include <QObject>
#include <QString>

// The open document: owns the settings store, the transaction store, the envelope tree, the
// account tree and the template list, wires their signals to one another, keeps the modified
// flag, and writes and reads the whole budget as one data file (extension "brv").
//
// The constructor connects, before anyone else can: every change signal of the members to
// setModified(); the store's three transaction signals to the envelope tree and then to the
// account tree; a deleted envelope or account to the store and then to the template list. So a
// change marks the document modified first, then moves the envelope counters, then the
// account counters, and only then reaches receivers connected later (tree models, registers).
//
// Failures of save, load and checkpoint are thrown as a QString holding a message for the
// user. GUI thread only.
class BrelvoData final : public QObject
{
    Q_OBJECT

public:
    // The file's identification and the versions this program writes and still reads.
    static constexpr qint32 Magic = qint32(0xF736C91D);
    static constexpr qint32 StreamVersion = 12;
    static constexpr qint32 FormatVersion = 19;
    static constexpr qint32 HeaderVersion = 3;

    // Members in order of construction; destruction runs in reverse, so the settings store
    // writes the application settings back last of all.
    BrelvoSettings settings;
    XManager xManager;
    EnvelopeList envelopeList;
    AccountList accountList;
    XTemplateList templateList;

    // Not modified, open count 0, created today; the members wired as above. Does not run
    // clear(). platform opens the platform settings stores of the settings store: the user's own
    // by default, a temporary one or none (BrelvoSettings::memoryOnly) in tests and benchmarks,
    // which so build the real document with its real wiring.
    explicit BrelvoData(PlatformSettings platform = BrelvoSettings::userSettings());
    ~BrelvoData() override;

    // A new, empty document: store emptied, both trees cleared, a new file stamp with an empty
    // data-file bin, no templates; not modified, open count 0, created today.
    void clear();

    // Writes the data file. The whole file is built in memory first and then replaces the
    // file at path in one step (a temporary file renamed over it, then the folder flushed to
    // disk), so a failed save, or a crash of the machine, leaves the previous file or the new
    // one. Clears the modified flag only once the file is safely written. Throws "Problem
    // saving "<path>". ..." when the file cannot be written completely, the folder flush
    // included; the document is then unchanged and still modified.
    void save(const QString& path);

    // Replaces the document by the file's content; not modified afterwards, open count one
    // higher than the file's. Throws, with the document afterwards:
    // - "The file "<path>" does not appear to be a Brelvo data file." (missing, empty,
    //   unreadable, wrong magic): unchanged;
    // - "This file was last saved with a newer version of Brelvo. ...": unchanged;
    // - "The file "<path>" is corrupt." (any damage: a cut or undecodable block, a part
    //   that does not read cleanly, ids or counts out of range, balances that disagree with
    //   the transactions): empty, as after clear();
    // - "Transaction version too big", "Envelope version too big", "Account version too big", or
    //   the message of a transaction record that fails its own test: empty (the part version
    //   messages are NewerPartError, the record's an InvalidRecordError).
    void load(const QString& path);

    // The consistency check: both trees' totals equal the store's totals over their roots and
    // each other, and every record in use is valid (kinds other than simple throw their own
    // message, an InvalidRecordError, instead of answering false). Templates take no part.
    bool isValid();

    // Saves a copy to a new file "<temporary folder>/{<uuid>}.brv", readable by the user alone,
    // and returns its path. Clears the modified flag as any save does. Throws what save throws.
    QString checkpoint();

    bool isModified() const { return m_modified; }
    // How many times the data file has been opened (the About box's "Data File Session").
    qint32 getOpenCount() const { return m_openCount; }
    // The day the data file was started.
    QDate getCreated() const { return m_created; }

public slots:
    // Sets the flag; sends nothing.
    void setModified(bool modified);
    // Marks the document modified; every change signal of the members is connected here.
    void setModified();

private:
    // The connections described above, made once, before anyone else can connect.
    void connectMembers();
    static QString saveProblem(const QString& path);
    void readFile(const QString& path, const QString& shownPath);
    void checkRecordIds() const;

    bool m_modified = false;
    qint32 m_openCount = 0;
    QDate m_created;
};
