/*
 * Drives the print preview dialog through its slots, its buttons and synthetic key and wheel
 * events, and checks the page shown, the zoom factor, the remembered size and what reaches the
 * printer. Qt Test runs initTestCase once, then init and cleanup around each test and each data
 * row; in between, a test calls open() to build a weaver, a fake client answering for it and the
 * dialog on top. The client records what it was asked, which shows how many pages the dialog
 * really fetched. Settings and output files live in one temporary directory, and dialogs that
 * printing would show are answered by a handler instead of a person.
 */
#include "kvformweaver.h"
#include "mainwindowbase.h"
#include "printpreviewdialog.h"
#include "scriptedprompter.h"
#include "storedsizecases.h"
#include "weaverclient.h"

#include <QApplication>
#include <QGraphicsView>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Resizes a shown dialog and waits until its layout has placed the children in the new size,
// which reaches the widgets through the window system's events.
void resizeAndWait(QDialog& dialog, const QSize& size)
{
    // Qt never makes a widget smaller than its minimum size, so waiting for the raw size would
    // time out for a request below it.
    const QSize expected = size.expandedTo(dialog.minimumSize());
    dialog.resize(size);
    QTRY_COMPARE(dialog.size(), expected);
    // The dialog's size changes at once but its layout follows only when the resize event is
    // handled, so a fit computed before that would still use the old viewport.
    QTRY_COMPARE(dialog.layout()->geometry().size(), expected);
}

} // namespace

// The print preview over a fake client of N pages.
class TestPrintPreviewDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensOnPageOne_data();
    void opensOnPageOne();
    void moves_data();
    void moves();
    void onlyCurrentPageIsDrawn();
    void zoomStepsAndLimits();
    void fitModesFixTheFactor_data();
    void fitModesFixTheFactor();
    void controlWheelZooms();
    void plainWheelScrolls();
    void sizeStoredOnCloseOnly();
    void storedSizeIsBoundedOrIgnored_data();
    void storedSizeIsBoundedOrIgnored();
    void helpOpensTopic();
    void printOffersShownPageAsCurrent();
    void printingNothingOffersOneEmptyPage();

private:
    // A dialog over a document of pageCount pages, shown unless show is false.
    PrintPreviewDialog& open(int pageCount, bool show = true);
    // The preview widget draws its pages in a graphics view it creates itself; wheel events and
    // scroll bar checks have to go to that inner view.
    QGraphicsView* graphicsView() const
    {
        return m_dialog->previewWidget()->findChild<QGraphicsView*>();
    }
    // An invalid variant means that nothing has been stored, because the fallback passed here is
    // an empty one.
    QVariant storedSize() const
    {
        return m_window->data.settings.getSetting(BrelvoSettingsBin::App,
                                                  u"PrintPreviewDialog.size"_s, {});
    }

    // Declared from the longest lived to the shortest: members are destroyed in reverse, so the
    // dialog goes before the client, weaver and window it was built on, and the directory with the
    // form goes last.
    QTemporaryDir m_dir;
    std::unique_ptr<MainWindowBase> m_window;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<KvFormWeaver> m_weaver;
    std::unique_ptr<WeaverClient> m_client;
    std::unique_ptr<PrintPreviewDialog> m_dialog;
};

void TestPrintPreviewDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // QSettings keeps a separate path per format. The paths are set before init creates the
    // window, since setPath does not affect QSettings objects that already exist.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, m_dir.filePath(u"settings"_s));
    // The one form that open() gives to the client for its pages: a single rectangle is enough, as
    // the tests count pages and do not look at their content.
    QVERIFY(writeForm(m_dir.filePath(u"page.svg"_s),
                      u"<rect x='100' y='100' width='800' height='60'/>"_s));
}

void TestPrintPreviewDialog::init()
{
    // Clearing comes before the window is created, so that a size stored by an earlier test or
    // data row cannot decide how the next dialog opens.
    clearAppSettings();
    m_window = std::make_unique<MainWindowBase>();
    m_prompter = std::make_unique<ScriptedPrompter>();
}

void TestPrintPreviewDialog::cleanup()
{
    // Tears down in the reverse order of construction: the dialog refers to the weaver and the
    // window, so it must be gone before either of them.
    m_dialog.reset();
    m_client.reset();
    m_weaver.reset();
    m_prompter.reset();
    m_window.reset();
}

// Replaces the members of a previous call, the weaver first. A test that opens a second dialog
// therefore resets m_dialog beforehand, or the old dialog would outlive the weaver it refers to.
// The returned reference is good until that reset or cleanup.
PrintPreviewDialog& TestPrintPreviewDialog::open(int pageCount, bool show)
{
    m_weaver = std::make_unique<KvFormWeaver>();
    m_client = std::make_unique<WeaverClient>(*m_weaver);
    m_client->pageCount = pageCount;
    m_client->formPath = m_dir.filePath(u"page.svg"_s);
    m_client->answerPageNumbers();
    m_dialog =
        std::make_unique<PrintPreviewDialog>(*m_weaver, QPageLayout::Portrait, m_window.get());
    if (!show)
        return *m_dialog;
    m_dialog->show();
    // Only a warning: QVERIFY returns without a value, which a function returning a reference
    // cannot do.
    if (!QTest::qWaitForWindowExposed(m_dialog.get()))
        qWarning("the preview was not exposed");
    return *m_dialog;
}

void TestPrintPreviewDialog::opensOnPageOne_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("label");
    QTest::newRow("seven pages") << 7 << u"of 7"_s;
    QTest::newRow("no pages show as one empty page") << 0 << u"of 1"_s;
}

void TestPrintPreviewDialog::opensOnPageOne()
{
    QFETCH(int, pages);
    QFETCH(QString, label);
    PrintPreviewDialog& dialog = open(pages);
    QCOMPARE(dialog.currentPage(), 1);
    QCOMPARE(dialog.editPage->text(), u"1"_s);
    QCOMPARE(dialog.labelInfo->text(), label);
    // Opening fetches page 1 alone, even for a document of seven pages.
    QCOMPARE(m_client->pagesAsked(), QList<int>{1});
    QCOMPARE(dialog.windowTitle(), u"Print Preview"_s);
    // The document as a whole is asked about before any page, and only once.
    QCOMPARE(m_client->calls.first(), u"doc"_s);
    QCOMPARE(m_client->calls.count(u"doc"_s), 1);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(dialog.isSizeGripEnabled());
}

void TestPrintPreviewDialog::moves_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("actions"); // a slot name, or "type:<text>" then Enter
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");

    QTest::newRow("next and prev")
        << 5 << QStringList{u"next"_s, u"next"_s, u"prev"_s} << 2 << u"2"_s;
    QTest::newRow("last then first") << 5 << QStringList{u"last"_s} << 5 << u"5"_s;
    QTest::newRow("first after last") << 5 << QStringList{u"last"_s, u"first"_s} << 1 << u"1"_s;
    // Four moves from page 1 of 3 go to 2 and 3 and then stay on 3 twice.
    QTest::newRow("next stops on the last page")
        << 3 << QStringList{u"next"_s, u"next"_s, u"next"_s, u"next"_s} << 3 << u"3"_s;
    QTest::newRow("prev stops on page 1") << 3 << QStringList{u"prev"_s} << 1 << u"1"_s;
    QTest::newRow("typing a page") << 5 << QStringList{u"type:4"_s} << 4 << u"4"_s;
    QTest::newRow("typing past the end shows the last page")
        << 5 << QStringList{u"type:3"_s, u"type:9"_s} << 5 << u"5"_s;
    // Going to page 3 first makes the return to page 1 visible; started on page 1, the row would
    // pass even if the input were ignored.
    QTest::newRow("typing letters shows page 1")
        << 5 << QStringList{u"type:3"_s, u"type:abc"_s} << 1 << u"1"_s;
    QTest::newRow("typing zero shows page 1")
        << 5 << QStringList{u"type:3"_s, u"type:0"_s} << 1 << u"1"_s;
    // The number exceeds 2147483647, the largest 32-bit int. It is treated like letters and gives
    // page 1, not the last page as 9 does above.
    QTest::newRow("a number too large for an int shows page 1")
        << 5 << QStringList{u"type:3"_s, u"type:99999999999"_s} << 1 << u"1"_s;
    QTest::newRow("refresh reads the field")
        << 5 << QStringList{u"set:4"_s, u"goToPage"_s} << 4 << u"4"_s;
    QTest::newRow("refresh brings a number past the end back")
        << 5 << QStringList{u"set:12"_s, u"goToPage"_s} << 5 << u"5"_s;
    QTest::newRow("one page: every move stays")
        << 1 << QStringList{u"next"_s, u"last"_s, u"prev"_s, u"first"_s, u"type:2"_s} << 1
        << u"1"_s;
    // Here the field itself is set to 0 before goToPage, which has to write the valid number 1
    // back into it.
    QTest::newRow("no pages: every move stays on the empty page")
        << 0 << QStringList{u"next"_s,  u"last"_s,     u"prev"_s,  u"type:0"_s,
                            u"set:0"_s, u"goToPage"_s, u"type:2"_s}
        << 1 << u"1"_s;
}

void TestPrintPreviewDialog::moves()
{
    QFETCH(int, pages);
    QFETCH(QStringList, actions);
    QFETCH(int, page);
    QFETCH(QString, field);
    PrintPreviewDialog& dialog = open(pages);
    for (const QString& action : std::as_const(actions)) {
        if (action.startsWith(u"type:"_s)) {
            // Selecting the old number first makes the typed text replace it; otherwise the digits
            // would be added to those already there.
            dialog.editPage->selectAll();
            QTest::keyClicks(dialog.editPage, action.mid(5));
            QTest::keyClick(dialog.editPage, Qt::Key_Return);
        } else if (action.startsWith(u"set:"_s)) {
            // Setting the text from code does not count as pressing Enter, so the page stays until
            // a later goToPage action reads the field.
            dialog.editPage->setText(action.mid(4));
        } else {
            // The slot is looked up by name at run time; a misspelled action makes invokeMethod
            // return false and fails the row.
            QVERIFY(QMetaObject::invokeMethod(&dialog, action.toLatin1().constData()));
        }
    }
    QCOMPARE(dialog.currentPage(), page);
    QCOMPARE(dialog.editPage->text(), field);
    // The weaver was asked for the pages shown, each when it was shown.
    QCOMPARE(m_client->pagesAsked().last(), page);
}

void TestPrintPreviewDialog::onlyCurrentPageIsDrawn()
{
    PrintPreviewDialog& dialog = open(5);
    // Created after open(), so the paint for the first page is not counted and the two expected
    // below belong to next() and last().
    QSignalSpy paints(dialog.previewWidget(), &QPrintPreviewWidget::paintRequested);
    QCOMPARE(m_client->pagesAsked(), QList<int>{1});
    QCOMPARE(dialog.previewWidget()->pageCount(), 1);

    dialog.next();
    dialog.last();
    QCOMPARE(paints.count(), 2);
    // The jump from page 2 to page 5 does not fetch pages 3 and 4 on the way.
    QCOMPARE(m_client->pagesAsked(), (QList<int>{1, 2, 5}));
    // The widget holds just the page on display, so its own page count stays 1 and says nothing
    // about the length of the document.
    QCOMPARE(dialog.previewWidget()->pageCount(), 1);

    // Typing the page already shown redraws nothing.
    dialog.editPage->selectAll();
    QTest::keyClicks(dialog.editPage, u"5"_s);
    QTest::keyClick(dialog.editPage, Qt::Key_Return);
    QCOMPARE(paints.count(), 2);
}

// A step in multiplies the factor by 1.25 and a step out by 0.75, held between 0.1 and 10. The two
// are not inverses: in and then out from 1.0 gives 0.9375.
void TestPrintPreviewDialog::zoomStepsAndLimits()
{
    PrintPreviewDialog& dialog = open(2);
    QPrintPreviewWidget* preview = dialog.previewWidget();
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(1.0);

    dialog.zoomIn();
    QCOMPARE(preview->zoomFactor(), 1.25);
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
    dialog.zoomIn();
    QCOMPARE(preview->zoomFactor(), 1.5625);
    int steps = 2;
    // The bound on steps ends the loop should the factor stop growing below the limit.
    while (preview->zoomFactor() < 10.0 && steps < 50) {
        dialog.zoomIn();
        ++steps;
    }
    QCOMPARE(preview->zoomFactor(), 10.0);
    QCOMPARE(steps, 11); // 1.25^10 is 9.31, so the eleventh step stops at the limit
    dialog.zoomIn();
    QCOMPARE(preview->zoomFactor(), 10.0);

    dialog.zoomOut();
    QCOMPARE(preview->zoomFactor(), 7.5);
    // From 7.5, fifteen steps give about 0.1002 and the sixteenth meets the lower limit; the
    // remaining ones check that it holds.
    for (int i = 0; i < 40; ++i)
        dialog.zoomOut();
    QCOMPARE(preview->zoomFactor(), 0.1);
    dialog.buttonZoomOut->click();
    QCOMPARE(preview->zoomFactor(), 0.1);
    dialog.buttonZoomIn->click();
    QCOMPARE(preview->zoomFactor(), 0.125);
}

void TestPrintPreviewDialog::fitModesFixTheFactor_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("mode");
    QTest::newRow("whole page") << u"page"_s << int(QPrintPreviewWidget::FitInView);
    QTest::newRow("page width") << u"width"_s << int(QPrintPreviewWidget::FitToWidth);
}

// A fit slot computes the factor once and leaves the widget in custom zoom, so later resizes do
// not refit the page.
void TestPrintPreviewDialog::fitModesFixTheFactor()
{
    QFETCH(QString, slot);
    QFETCH(int, mode);
    PrintPreviewDialog& dialog = open(2);
    QPrintPreviewWidget* preview = dialog.previewWidget();
    resizeAndWait(dialog, QSize(650, 400));
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // Far above what fits a window of this size, so a slot that did nothing would fail the
    // comparison below.
    preview->setZoomFactor(3.0);

    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.toLatin1().constData()));
    QCOMPARE(preview->zoomMode(), QPrintPreviewWidget::CustomZoom);
    const double fitted = preview->zoomFactor();
    QVERIFY(fitted < 3.0);
    // The same fit done by the widget itself gives the same factor.
    preview->setZoomMode(QPrintPreviewWidget::ZoomMode(mode));
    QCOMPARE(preview->zoomFactor(), fitted);
    // Leaves the widget's own fit mode again; in that mode the resize below would change the
    // factor by itself.
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);

    // Resizing keeps the factor; fitting again fits the new size.
    resizeAndWait(dialog, QSize(750, 700));
    QCOMPARE(preview->zoomFactor(), fitted);
    QVERIFY(QMetaObject::invokeMethod(&dialog, slot.toLatin1().constData()));

    // The second size is larger in both directions, so fitting the page and fitting its width must
    // both give a larger factor.
    QVERIFY(preview->zoomFactor() > fitted);
}

namespace {

// The pages of a PDF file; -1 when it cannot be read.
int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Counts the page objects in the raw file. The lookahead rejects a following letter, so the
    // page tree node, /Type /Pages, is not counted as a page.
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    // Latin-1 maps every byte to one character, so binary streams in the file cannot upset the
    // conversion.
    return int(QString::fromLatin1(file.readAll()).count(page));
}

// Sends a wheel event over the widget's centre; true when some receiver took it.
bool wheel(QWidget* widget, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF centre = QRectF(widget->rect()).center();
    // The angle delta is in eighths of a degree, 120 being one notch of a common wheel. sendEvent
    // delivers at once, so callers can check the result on the next line.
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace

void TestPrintPreviewDialog::controlWheelZooms()
{
    PrintPreviewDialog& dialog = open(2);
    QPrintPreviewWidget* preview = dialog.previewWidget();
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(2.0);

    wheel(graphicsView()->viewport(), 120, Qt::ControlModifier);
    QCOMPARE(preview->zoomFactor(), 2.5);
    wheel(dialog.buttonHelp, -120, Qt::ControlModifier); // anywhere in the dialog
    QCOMPARE(preview->zoomFactor(), 1.875);
    // A delta of 0 takes the zoom-out side: 1.875 x 0.75 = 1.40625.
    wheel(dialog.editPage, 0, Qt::ControlModifier);
    QCOMPARE(preview->zoomFactor(), 1.40625);

    // At the limit the event is still consumed: the view does not scroll either.
    preview->setZoomFactor(10.0);
    QScrollBar* bar = graphicsView()->verticalScrollBar();
    const int position = bar->value();
    wheel(graphicsView()->viewport(), 120, Qt::ControlModifier);
    QCOMPARE(preview->zoomFactor(), 10.0);
    QCOMPARE(bar->value(), position);
}

void TestPrintPreviewDialog::plainWheelScrolls()
{
    PrintPreviewDialog& dialog = open(2);
    QPrintPreviewWidget* preview = dialog.previewWidget();
    preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview->setZoomFactor(3.0);
    QScrollBar* bar = graphicsView()->verticalScrollBar();
    // The scroll range may follow the new zoom only after events have run, and without a range the
    // wheel would have nothing to scroll.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(0);
    wheel(graphicsView()->viewport(), -120, Qt::NoModifier);
    QVERIFY(bar->value() > 0);
    QCOMPARE(preview->zoomFactor(), 3.0);
}

// Three previews in turn: Escape stores nothing, the Close button stores 620 x 470, and the third
// opens at that size and leaves it stored although it is resized and then rejected.
void TestPrintPreviewDialog::sizeStoredOnCloseOnly()
{
    // A first preview opens at two thirds of the first screen.
    const QSize screen = QGuiApplication::screens().first()->size();
    {
        PrintPreviewDialog& dialog = open(1);
        // No smaller than its controls need, which a small test screen may ask for.
        QCOMPARE(dialog.size(), QSize(2 * screen.width() / 3, 2 * screen.height() / 3)
                                    .expandedTo(dialog.minimumSizeHint()));
        dialog.resize(640, 480);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!storedSize().isValid());
        m_dialog.reset();
    }
    {
        PrintPreviewDialog& dialog = open(1);
        dialog.resize(620, 470);
        dialog.buttonClose->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedSize().toSize(), QSize(620, 470));
        m_dialog.reset();
    }
    PrintPreviewDialog& dialog = open(1);
    QCOMPARE(dialog.size(), QSize(620, 470));
    dialog.resize(700, 520);
    dialog.reject();
    QCOMPARE(storedSize().toSize(), QSize(620, 470));
}

void TestPrintPreviewDialog::storedSizeIsBoundedOrIgnored_data()
{
    storedsize::addRows();
}

void TestPrintPreviewDialog::storedSizeIsBoundedOrIgnored()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    // Written after init has cleared the settings and before open(), as the dialog already has its
    // size when it is constructed.
    m_window->data.settings.setSetting(BrelvoSettingsBin::App, u"PrintPreviewDialog.size"_s,
                                       stored);
    QScreen* screen = m_window->screen();
    QVERIFY(screen);
    // The expectation is worked out from the available area of the window's screen, which leaves
    // out space reserved by the desktop, such as a task bar.
    const QSize size = storedsize::expected(stored, expected, screen->availableSize());

    // Measured before the dialog is shown: a window of the stored size would not paint.
    PrintPreviewDialog& dialog = open(3, false);
    QCOMPARE(dialog.size(), size);

    // Shown, it is no smaller than its controls need, and draws its page.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(dialog.size(), size.expandedTo(dialog.minimumSizeHint()));
    QCOMPARE(m_client->pagesAsked(), QList<int>{1});
}

void TestPrintPreviewDialog::helpOpensTopic()
{
    PrintPreviewDialog& dialog = open(1);
    dialog.buttonHelp->click();
    QCOMPARE(m_prompter->urls.size(), 1);
    // Only the end of the address is compared, so the test does not depend on where the help is
    // hosted.
    QVERIFY2(m_prompter->urls.first().toString().endsWith(u"Print_Preview"_s),
             qPrintable(m_prompter->urls.first().toString()));
}

void TestPrintPreviewDialog::printOffersShownPageAsCurrent()
{
    PrintPreviewDialog& dialog = open(6);
    dialog.editPage->selectAll();
    QTest::keyClicks(dialog.editPage, u"4"_s);
    QTest::keyClick(dialog.editPage, Qt::Key_Return);

    const QString pdf = m_dir.filePath(u"preview.pdf"_s);
    bool offered = false;
    // The print dialog of the weaver reaches the same handler as the shell's dialogs.
    Prompter::setDialogHandler([&](QDialog& shown) {
        // A cast to a reference throws when some other dialog turns up, so a wrong dialog cannot
        // be accepted unnoticed. The handler refers to locals of this test and must not be called
        // after it returns.
        auto& print = dynamic_cast<QPrintDialog&>(shown);
        offered = print.testOption(QAbstractPrintDialog::PrintCurrentPage);
        print.setPrintRange(QAbstractPrintDialog::CurrentPage);
        // Output goes to a PDF file, so no real printer is involved and the pages can be counted
        // afterwards.
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setPageSize(QPageSize(QPageSize::Letter));
        print.printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    // Taken after page 4 has been shown, so that any request made by printing would raise the
    // count.
    const qsizetype before = m_client->calls.size();
    dialog.buttonPrint->click();
    QVERIFY(offered);
    QCOMPARE(pdfPages(pdf), 1);
    // Page 4 was held already: printing it asked nothing new, and drew page 4.
    QCOMPARE(m_client->calls.size(), before);
    QCOMPARE(dialog.currentPage(), 4);
}

void TestPrintPreviewDialog::printingNothingOffersOneEmptyPage()
{
    PrintPreviewDialog& dialog = open(0);
    const QString pdf = m_dir.filePath(u"nothing.pdf"_s);
    QString offered;
    Prompter::setDialogHandler([&](QDialog& shown) {
        auto& print = dynamic_cast<QPrintDialog&>(shown);
        // Noted while the handler runs, before it changes the print range, so these are the values
        // the dialog was offered with.
        offered = u"%1-%2, from %3 to %4"_s.arg(print.minPage())
                      .arg(print.maxPage())
                      .arg(print.fromPage())
                      .arg(print.toPage());
        print.setPrintRange(QAbstractPrintDialog::AllPages);
        print.printer()->setOutputFormat(QPrinter::PdfFormat);
        print.printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    dialog.buttonPrint->click();
    QCOMPARE(offered, u"1-1, from 1 to 1"_s);
    // Choosing all pages of an empty document still prints one page, in line with the "of 1" that
    // the preview shows.
    QCOMPARE(pdfPages(pdf), 1);
}

QTEST_MAIN(TestPrintPreviewDialog)
#include "tst_printpreviewdialog.moc"
