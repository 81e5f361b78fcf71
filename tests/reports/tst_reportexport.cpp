#include "accountbalancedialog.h"
#include "envelopeactivitydialog.h"
#include "envelopesummarydialog.h"
#include "reportfixture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace reportfixture;

namespace {

// Lowers the largest file this process may write while it lives, so a write past it fails as
// on a full disk (the signal such a write raises is ignored meanwhile).
class FileSizeLimit final
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// Takes the right to pass over file permissions from this thread while it lives, so the
// superuser meets a read-only folder as every other user does. Nothing changes for a user who
// never had that right.
class NoPermissionOverride final
{
public:
    NoPermissionOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_old) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_old[0], m_old[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        lowered[0].effective &= ~mask;
        m_ok = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~NoPermissionOverride()
    {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_old);
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

    bool ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_old[2]{};
    bool m_ok = false;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// The CSV export that every report shares: the file proposed from the remembered folder, the
// settings written only after a complete file, and an old file left whole when the new one
// cannot be written.
class TestReportExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposals();
    void emptyReportWritesTheHeaderOnly();
    void unwritableFolderWritesAndRemembersNothing_data();
    void unwritableFolderWritesAndRemembersNothing();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void textCannotRunAsFormula_data();
    void textCannotRunAsFormula();

private:
    QString setting(const QString& key) const
    {
        return m_h.fixture->window->data.settings.getSetting(BrelvoSettingsBin::App, key, {})
            .toString();
    }
    // Runs the account balance export with every account selected; the answer to the file
    // dialog is path (empty: cancelled).
    void exportBalances(const QString& path, bool everything = true);
    // The CSV file and the clipboard text of each report dialog (account balance, envelope
    // activity, envelope summary), every line selected, through the dialogs' buttons.
    QList<std::pair<QString, QString>> allOutputs();

    DialogHarness<AccountBalanceDialog> m_h;
};

void TestReportExport::initTestCase()
{
    m_h.initTestCase();
}

void TestReportExport::init()
{
    m_h.init();
}

void TestReportExport::cleanup()
{
    m_h.cleanup();
}

void TestReportExport::exportBalances(const QString& path, bool everything)
{
    AccountBalanceDialog& dialog = m_h.open();
    if (everything)
        dialog.onSelectAll();
    if (!path.isEmpty())
        m_h.prompter->fileAnswers.enqueue(path);
    QTest::mouseClick(dialog.btnExport, Qt::LeftButton);
    QCOMPARE(m_h.prompter->files.last().parent, &dialog);
}

void TestReportExport::proposals()
{
    QDir(m_h.dir.path()).mkpath(u"a/b"_s);
    const QString folder = QFileInfo(m_h.dir.filePath(u"a/b"_s)).absoluteFilePath();

    // Nothing exported yet: the bare file name.
    exportBalances(QString());
    QCOMPARE(m_h.prompter->files.size(), 1);
    const Prompter::FileRequest first = m_h.prompter->files.last();
    QCOMPARE(first.mode, Prompter::FileRequest::Mode::Save);
    QCOMPARE(first.caption, u"Open File for Export"_s);
    QCOMPARE(first.filter, u"CSV Text (*.csv)"_s);
    QCOMPARE(first.dir, u"/accounts.csv"_s);
    QVERIFY(setting(u"Default.ExportDir"_s).isEmpty());

    exportBalances(folder + u"/report.csv"_s);
    QVERIFY(QFile::exists(folder + u"/report.csv"_s));
    QCOMPARE(setting(u"Default.ExportDir"_s), folder);
    QCOMPARE(setting(u"AccountBalanceDialog.ExportFileName"_s), folder);

    // The same report proposes the folder alone; another report its own name in it.
    exportBalances(QString());
    QCOMPARE(m_h.prompter->files.last().dir, folder);
    EnvelopeActivityDialog activity(m_h.fixture->envelopeModel.get(), m_h.fixture->window.get());
    QTest::mouseClick(activity.btnExport, Qt::LeftButton);
    QCOMPARE(m_h.prompter->files.last().dir, folder + u"/activity.csv"_s);
}

void TestReportExport::emptyReportWritesTheHeaderOnly()
{
    const QString path = m_h.dir.filePath(u"empty.csv"_s);
    exportBalances(path, false);
    QCOMPARE(readText(path), u"\"Account\",\"Balance\"\n"_s);
}

void TestReportExport::unwritableFolderWritesAndRemembersNothing_data()
{
    QTest::addColumn<bool>("readOnly"); // a read-only folder, or one that does not exist
    QTest::newRow("read-only folder") << true;
    QTest::newRow("missing folder") << false;
}

void TestReportExport::unwritableFolderWritesAndRemembersNothing()
{
    QFETCH(bool, readOnly);
    const QString folder = m_h.dir.filePath(readOnly ? u"locked"_s : u"missing"_s);
    if (readOnly) {
        QVERIFY(QDir(m_h.dir.path()).mkpath(u"locked"_s));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    {
        const NoPermissionOverride permissions;
        QVERIFY(!writeFile(folder + u"/probe"_s, "x"));
        exportBalances(folder + u"/report.csv"_s);
    }
    QVERIFY(!QFile::exists(folder + u"/report.csv"_s));
    QVERIFY(setting(u"Default.ExportDir"_s).isEmpty());
    QVERIFY(setting(u"AccountBalanceDialog.ExportFileName"_s).isEmpty());
    if (readOnly) {
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

void TestReportExport::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("extraAccounts"); // makes the file larger than the stream's buffer
    QTest::addColumn<int>("limit");         // bytes the process may write into one file
    QTest::newRow("a small file cut short") << 0 << 64;
    QTest::newRow("nothing written at all") << 0 << 0;
    QTest::newRow("a large file cut short") << 2000 << 20000;
}

void TestReportExport::failedWriteKeepsTheOldFile()
{
    QFETCH(int, extraAccounts);
    QFETCH(int, limit);
    for (int i = 0; i < extraAccounts; ++i)
        m_h.fixture->addAccount(u"Account with a long name number %1"_s.arg(i),
                                AccountType::Checking, 0);
    QDir(m_h.dir.path()).mkpath(u"full"_s);
    const QString folder = m_h.dir.filePath(u"full"_s);
    const QString path = folder + u"/report.csv"_s;
    QVERIFY(writeFile(path, "old contents\n"));
    {
        const FileSizeLimit full{rlim_t(limit)};
        QVERIFY(full.ok());
        exportBalances(path);
    }
    QCOMPARE(readText(path), u"old contents\n"_s);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"report.csv"_s});
    QVERIFY(setting(u"Default.ExportDir"_s).isEmpty());
    QVERIFY(setting(u"AccountBalanceDialog.ExportFileName"_s).isEmpty());

    // With room again the same export goes through.
    exportBalances(path);
    QVERIFY(readText(path).startsWith(u"\"Account\",\"Balance\"\n\"Accounts\""_s));
    QCOMPARE(setting(u"Default.ExportDir"_s), QFileInfo(folder).absoluteFilePath());
}

QList<std::pair<QString, QString>> TestReportExport::allOutputs()
{
    QList<std::pair<QString, QString>> outputs;
    const auto run = [&](auto& dialog) {
        dialog.onSelectAll();
        QTest::mouseClick(dialog.btnCopy, Qt::LeftButton);
        const QString path = m_h.dir.filePath(u"out-%1.csv"_s.arg(m_h.prompter->files.size()));
        m_h.prompter->fileAnswers.enqueue(path);
        QTest::mouseClick(dialog.btnExport, Qt::LeftButton);
        outputs.append({readText(path), QGuiApplication::clipboard()->text()});
    };
    run(m_h.open());
    EnvelopeActivityDialog activity(m_h.fixture->envelopeModel.get(), m_h.fixture->window.get());
    run(activity);
    EnvelopeSummaryDialog summary(m_h.fixture->envelopeModel.get(), m_h.fixture->window.get());
    run(summary);
    return outputs;
}

void TestReportExport::textCannotRunAsFormula_data()
{
    // One name for an account and an envelope (which trim their names), and the cell that
    // names it in the CSV file and on the clipboard.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("csvCell");
    QTest::addColumn<QString>("copiedCell");

    const QString link = u"=HYPERLINK(\"http://x.test\",\"Click\")"_s;
    QTest::newRow("=") << link << u"'=HYPERLINK('http://x.test','Click')"_s << u'\'' + link;
    QTest::newRow("+") << u"+1+2"_s << u"'+1+2"_s << u"'+1+2"_s;
    QTest::newRow("-") << u"-2+3"_s << u"'-2+3"_s << u"'-2+3"_s;
    QTest::newRow("@") << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
    QTest::newRow("tab") << u"\t=1+2"_s << u"'=1+2"_s << u"'=1+2"_s;
    QTest::newRow("carriage return") << u"\r-1+2"_s << u"'-1+2"_s << u"'-1+2"_s;
    QTest::newRow("a tab inside") << u"Fun\t=1+2"_s << u"Fun\t=1+2"_s << u"Fun\t'=1+2"_s;
    QTest::newRow("a sign inside") << u"Save=Spend"_s << u"Save=Spend"_s << u"Save=Spend"_s;
}

void TestReportExport::textCannotRunAsFormula()
{
    QFETCH(QString, name);
    QFETCH(QString, csvCell);
    QFETCH(QString, copiedCell);

    const QList<std::pair<QString, QString>> before = allOutputs();
    BrelvoData& data = m_h.fixture->window->data;
    QVERIFY(data.accountList.getAccountById(m_h.fixture->account.value(u"Visa"_s))->setName(name));
    QVERIFY(
        data.envelopeList.getEnvelopeById(m_h.fixture->envelope.value(u"Fun"_s))->setName(name));
    const QList<std::pair<QString, QString>> after = allOutputs();
    QCOMPARE(after.size(), 3);

    // Only the name changes: every amount keeps its sign (Visa and Fun end below zero).
    const QStringList renamed = {u"Visa"_s, u"Fun"_s, u"Fun"_s};
    for (int i = 0; i < 3; ++i) {
        const QString old = renamed.at(i);
        QVERIFY(before.at(i).first.contains(u"\n\"%1\","_s.arg(old)));
        QVERIFY(before.at(i).second.contains(u"\n%1\t"_s.arg(old)));
        QString csv = before.at(i).first;
        csv.replace(u"\n\"%1\","_s.arg(old), u"\n\"%1\","_s.arg(csvCell));
        QCOMPARE(after.at(i).first, csv);
        QString copied = before.at(i).second;
        copied.replace(u"\n%1\t"_s.arg(old), u"\n%1\t"_s.arg(copiedCell));
        QCOMPARE(after.at(i).second, copied);
    }
}

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
