/*
 * Tests the built-in version numbers, the splitting of version and date texts into numbers, and
 * the About box with its link picture. The box tests build an AboutDialog on the MainWindow that
 * init makes for them, then read its widgets or send it clicks and keys. Addresses meant for the
 * browser go to a handler that stores them in m_opened, so a click can be checked without a
 * browser starting. The handler and the web site override outlast a single test unless cleanup
 * removes them, and it must do so while the window still exists.
 */
#include "aboutdialog.h"
#include "kvimagewidget.h"
#include "mainwindow.h"
#include "prompter.h"
#include "version.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void builtInVersion();
    void versionPieces_data();
    void versionPieces();
    void datePieces_data();
    void datePieces();

    void showsVersionAndOpenCount_data();
    void showsVersionAndOpenCount();
    void isApplicationModalWithoutHelpButton();
    void pictureOpensVideoPage_data();
    void pictureOpensVideoPage();
    void closeButtonAndEscapeClose();

private:
    // Holds the redirected user settings. As a member it lasts for the whole run and is deleted
    // with the test object.
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_files;
    std::unique_ptr<MainWindow> m_window;
    // Addresses the box asked to open since init last emptied the list.
    QList<QUrl> m_opened;
};

void TestAboutDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_settingsDir.isValid());
    QVERIFY(m_files.isValid());
    // Must run before a settings object is created, because setPath leaves existing ones
    // unchanged. Both formats are redirected so that it does not matter which one the store uses.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_settingsDir.path());
}

// QTest calls this before each test function and again before each data row, so rows do not share
// a window.
void TestAboutDialog::init()
{
    m_window = std::make_unique<MainWindow>(nullptr);
    m_opened.clear();
    Prompter::setUrlHandler([this](const QUrl& url) {
        m_opened << url;
        // Returning true reports the address as opened.
        return true;
    });
}

void TestAboutDialog::cleanup()
{
    Prompter::setUrlHandler({});
    // The store belongs to the window, so this has to come before the reset. Without it an
    // override from one row could still be set when a later row expects none.
    m_window->data.settings.delSetting(BrelvoSettingsBin::App, u"AppSettings.webSite"_s);
    m_window.reset();
}

void TestAboutDialog::builtInVersion()
{
    // These literals are tied to the release: a new version number or date must be entered here
    // and in the text that showsVersionAndOpenCount expects.
    QCOMPARE(getVersionMajor(), 4);
    QCOMPARE(getVersionMinor(), 1);
    QCOMPARE(getVersionBuild(), 239);
    QCOMPARE(getVersionYear(), 2025);
    QCOMPARE(getVersionMonth(), 11);
    QCOMPARE(getVersionDay(), 25);
    QCOMPARE(getVersionString(), u"4.1 Build 239"_s);
    QCOMPARE(Version::versionText(), u"4.1.239"_s);
    QCOMPARE(Version::releaseDateText(), u"2025-11-25"_s);
}

void TestAboutDialog::versionPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");

    QTest::newRow("three pieces") << u"4.1.239"_s << 4 << 1 << 239;
    // A piece that is not there counts as 0, so "5.2" gives 5, 2 and 0.
    QTest::newRow("two pieces: no build") << u"5.2"_s << 5 << 2 << 0;
    QTest::newRow("build cut at dash") << u"4.1.12-rc3"_s << 4 << 1 << 12;
    QTest::newRow("build with suffix only after dash") << u"4.1.239-beta"_s << 4 << 1 << 239;
    QTest::newRow("piece not a number") << u"4.x.7"_s << 4 << 0 << 7;
    // 4294967296 is 2 to the power of 32, too large for an int. The piece becomes 0 and the pieces
    // after it are still read.
    QTest::newRow("piece beyond 32 bits") << u"4294967296.1.2"_s << 0 << 1 << 2;
    QTest::newRow("hexadecimal is not decimal") << u"0x10.1.2"_s << 0 << 1 << 2;
    QTest::newRow("empty text") << QString() << 0 << 0 << 0;
    // The dash is cut off in the build piece alone. Here the first piece is "4-1", which is not a
    // number and gives 0, while 2 and 3 are read as usual.
    QTest::newRow("dash outside build piece") << u"4-1.2.3"_s << 0 << 2 << 3;
}

void TestAboutDialog::versionPieces()
{
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QCOMPARE(Version::versionPiece(text, 0), major);
    QCOMPARE(Version::versionPiece(text, 1), minor);
    QCOMPARE(Version::versionPiece(text, 2), build);
}

void TestAboutDialog::datePieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");

    QTest::newRow("full date") << u"2025-11-25"_s << 2025 << 11 << 25;
    QTest::newRow("missing day") << u"2025-11"_s << 2025 << 11 << 0;
    // Without a dash the whole text is the first piece. It is no number, so the year is 0, and
    // month and day are missing and therefore 0 too.
    QTest::newRow("dots are not separators") << u"2025.11.25"_s << 0 << 0 << 0;
}

void TestAboutDialog::datePieces()
{
    QFETCH(QString, text);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QCOMPARE(Version::datePiece(text, 0), year);
    QCOMPARE(Version::datePiece(text, 1), month);
    QCOMPARE(Version::datePiece(text, 2), day);
}

void TestAboutDialog::showsVersionAndOpenCount_data()
{
    QTest::addColumn<int>("loads");
    QTest::newRow("new document never saved") << 0;
    QTest::newRow("opened five times") << 5;
}

void TestAboutDialog::showsVersionAndOpenCount()
{
    QFETCH(int, loads);
    // Each load of a saved file counts one more opening of it.
    const QString path = m_files.filePath(u"count.brv"_s);
    for (int i = 0; i < loads; ++i) {
        m_window->data.save(path);
        m_window->data.load(path);
    }
    // With five rounds the count ends at 5. With none the loop is skipped and a new document
    // reports 0.
    QCOMPARE(m_window->data.getOpenCount(), loads);

    AboutDialog dialog(m_window.get());
    const QString text = dialog.labelInfo->text();
    const QString version = u"Version: 4.1 Build: 239"_s;
    const QString session = u"Data File Session: %1"_s.arg(loads);
    QVERIFY2(text.contains(version), qPrintable(text));
    QVERIFY2(text.contains(session), qPrintable(text));
    QVERIFY(text.indexOf(version) < text.indexOf(session));
    // Neither marker name may be left in the label next to the real values.
    QVERIFY(!text.contains(u"VERSION_INFO"_s));
    QVERIFY(!text.contains(u"SESSION_INFO"_s));
}

void TestAboutDialog::isApplicationModalWithoutHelpButton()
{
    AboutDialog dialog(m_window.get());
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.windowTitle(), u"About Brelvo"_s);
    QVERIFY(!dialog.label_2->pixmap().isNull()); // our About picture is in the bundle
    auto* link = dialog.findChild<KvImageWidget*>();
    QVERIFY(link);
    QVERIFY(link->maximumHeight() <= 36);
    QVERIFY(!link->sizeHint().isEmpty()); // the link picture is in the bundle
}

void TestAboutDialog::pictureOpensVideoPage_data()
{
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("opened"); // empty: nothing may reach the browser

    // The text "<built-in>" is a marker for the test below, not an address. It selects the looser
    // check of host and path.
    QTest::newRow("built-in address") << QString() << u"<built-in>"_s;
    // A missing slash is added before "youtube". The next row already ends in one and must not get
    // a second.
    QTest::newRow("override without slash") << u"https://videos.example.test/brelvo"_s
                                            << u"https://videos.example.test/brelvo/youtube"_s;
    QTest::newRow("override with slash")
        << u"http://videos.example.test/"_s << u"http://videos.example.test/youtube"_s;
    QTest::newRow("file address refused") << u"file:///etc/passwd"_s << QString();
}

void TestAboutDialog::pictureOpensVideoPage()
{
    QFETCH(QString, override);
    QFETCH(QString, opened);

    // The override is stored before the dialog is built. The built-in row stores nothing, which
    // leaves the setting absent rather than empty.
    if (!override.isEmpty())
        m_window->data.settings.setSetting(BrelvoSettingsBin::App, u"AppSettings.webSite"_s,
                                           override);
    AboutDialog dialog(m_window.get());
    dialog.show();
    // The click needs a window that is really on screen, so wait for it first.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* link = dialog.findChild<KvImageWidget*>();
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, link->rect().center());

    QVERIFY(dialog.isVisible()); // the box stays open
    if (opened.isEmpty()) {
        // mouseClick delivers its events before it returns, so an empty list here means the
        // address was refused, not that it is still on its way.
        QVERIFY(m_opened.isEmpty());
        return;
    }
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    if (opened == u"<built-in>"_s) {
        // An unconfigured build points nowhere real.
        QVERIFY2(url.host().endsWith(u".invalid"_s), qPrintable(url.toString()));
        QVERIFY(url.path().endsWith(u"/youtube"_s));
    } else {
        QCOMPARE(url.toString(), opened);
    }
}

void TestAboutDialog::closeButtonAndEscapeClose()
{
    {
        AboutDialog dialog(m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.buttonClose, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        AboutDialog dialog(m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // QDialog turns Escape into a rejection. The test asks just that the box closes and leaves
        // the result unchecked.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
