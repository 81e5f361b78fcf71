/*
 * Prints forms to a PDF file and checks which pages come out, what the print dialog offers and
 * which progress values are emitted. A test calls setUp() for the weaver, its client and the
 * printer, then installs a dialog handler, and only then calls print(), which runs the handler in
 * place of a user. Results are read from the client's log, a signal spy and the page count of the
 * file. cleanup() takes it all down again, so that no handler or file reaches the next data row.
 */
#include "kvformweaver.h"
#include "kvmodaldialog.h"
#include "weaverclient.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

using IntList = QList<int>;

// Printing a range of pages to a PDF file through the print dialog, which the test answers
// through the modal-dialog hook.
class TestKvFormWeaverPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void printsChosenPages_data();
    void printsChosenPages();
    void progressOfFourPages();
    void currentPageOfferedOnlyForShownPage_data();
    void currentPageOfferedOnlyForShownPage();
    void dialogOffersEveryPage_data();
    void dialogOffersEveryPage();
    void cancelWritesNoFile();

private:
    // A weaver over a one-area form whose area shows "Page <p>", with pageCount pages.
    void setUp(int pageCount);
    // Pages in the PDF file; -1 when there is no file.
    static int pdfPages(const QString& path);

    QTemporaryDir m_dir;
    std::unique_ptr<KvFormWeaver> m_weaver;
    std::unique_ptr<WeaverClient> m_client;
    std::unique_ptr<QPrinter> m_printer;
    QString m_pdf;
};

void TestKvFormWeaverPrint::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeForm(m_dir.filePath(u"page.svg"_s),
                      u"<rect x='100' y='100' width='800' height='50'/>"_s));
}

// Runs after every data row, also a failed one. The handler goes first because it may hold
// references to locals of the finished test, and the client goes before the weaver it was built
// on. Removing the PDF matters because a leftover would hide that the next row wrote none.
void TestKvFormWeaverPrint::cleanup()
{
    Kv::ModalDialog::setHandler({});
    m_client.reset();
    m_weaver.reset();
    m_printer.reset();
    if (!m_pdf.isEmpty())
        QFile::remove(m_pdf);
}

void TestKvFormWeaverPrint::setUp(int pageCount)
{
    m_weaver = std::make_unique<KvFormWeaver>();
    m_client = std::make_unique<WeaverClient>(*m_weaver);
    m_client->pageCount = pageCount;
    m_client->formPath = m_dir.filePath(u"page.svg"_s);
    m_client->answerPageNumbers();
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setPageSize(QPageSize(QPageSize::Letter));
    m_pdf = m_dir.filePath(u"out.pdf"_s);
    m_printer->setOutputFileName(m_pdf);
}

// Counts the page objects in the raw file. The lookahead keeps "/Type /Pages", the page tree node,
// from counting as a page. Latin-1 turns each byte into one character, so binary streams do no
// harm to the search.
int TestKvFormWeaverPrint::pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(u"/Type\\s*/Page(?![a-zA-Z])"_s);
    return int(QString::fromLatin1(file.readAll()).count(page));
}

void TestKvFormWeaverPrint::printsChosenPages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("range"); // QAbstractPrintDialog::PrintRange
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<IntList>("printed");

    const int all = QAbstractPrintDialog::AllPages;
    const int pages = QAbstractPrintDialog::PageRange;
    const int current = QAbstractPrintDialog::CurrentPage;
    QTest::newRow("all pages") << 3 << 1 << all << 0 << 0 << IntList{1, 2, 3};
    QTest::newRow("a range") << 5 << 1 << pages << 2 << 4 << IntList{2, 3, 4};
    QTest::newRow("one page of a range") << 5 << 1 << pages << 5 << 5 << IntList{5};
    QTest::newRow("the current page") << 5 << 4 << current << 0 << 0 << IntList{4};
    // A range that reaches past the last page prints nothing at all; it is not cut down to page 3.
    QTest::newRow("a range past the count") << 3 << 1 << pages << 3 << 4 << IntList{};
    QTest::newRow("a range wholly past the count") << 3 << 1 << pages << 4 << 6 << IntList{};
    // A page count of 0 is treated as a single page, for the whole document as well as for the
    // current page.
    QTest::newRow("no pages print as one empty page") << 0 << 1 << all << 0 << 0 << IntList{1};
    QTest::newRow("no pages: the current page") << 0 << 1 << current << 0 << 0 << IntList{1};
}

void TestKvFormWeaverPrint::printsChosenPages()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(IntList, printed);

    setUp(count);
    Kv::ModalDialog::setHandler([&](QDialog& dialog) {
        // The cast to a reference throws if the dialog is of another type, so a wrong dialog
        // cannot pass unnoticed.
        auto& print = dynamic_cast<QPrintDialog&>(dialog);
        print.setPrintRange(QAbstractPrintDialog::PrintRange(range));
        if (range == QAbstractPrintDialog::PageRange)
            print.setFromTo(from, to);
        return int(QDialog::Accepted);
    });
    QSignalSpy progress(m_weaver.get(), &KvFormWeaver::progress);
    m_weaver->print(shown, *m_printer, nullptr);

    // Page 1 may have been read before the dialog; what is drawn is asked in order after it.
    QList<int> asked = m_client->pagesAsked();
    // Compares only the tail of the log: if pages 1, 2, 3, 4 were asked and 2, 3, 4 printed,
    // mid(1) skips the early read of page 1.
    if (!printed.isEmpty())
        QCOMPARE(asked.mid(asked.size() - printed.size()), printed);
    // When nothing is printed there must be no file, not an empty one, and no progress signal
    // either.
    QCOMPARE(pdfPages(m_pdf), printed.isEmpty() ? -1 : int(printed.size()));
    QCOMPARE(progress.isEmpty(), printed.isEmpty());
    if (!printed.isEmpty())
        QCOMPARE(progress.last().at(0).toInt(), 100);
}

void TestKvFormWeaverPrint::progressOfFourPages()
{
    setUp(4);
    Kv::ModalDialog::setHandler([](QDialog&) { return int(QDialog::Accepted); });
    QSignalSpy progress(m_weaver.get(), &KvFormWeaver::progress);
    m_weaver->print(1, *m_printer, nullptr);
    IntList percents;
    for (const QList<QVariant>& emitted : std::as_const(progress))
        percents.append(emitted.at(0).toInt());
    // One value at the start and one after each page make five for four pages. The handler accepts
    // without touching the range, which prints all of them.
    QCOMPARE(percents, (IntList{0, 25, 50, 75, 100}));
    QCOMPARE(pdfPages(m_pdf), 4);
}

void TestKvFormWeaverPrint::currentPageOfferedOnlyForShownPage_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("offered");
    QTest::newRow("no page shown") << 0 << false;
    QTest::newRow("page 2 shown") << 2 << true;
}

// The handler reports through its answer: a wrong option accepts the dialog, a file appears and
// the page count is no longer -1. Counting the calls catches the case where no dialog came up,
// which would also leave no file.
void TestKvFormWeaverPrint::currentPageOfferedOnlyForShownPage()
{
    QFETCH(int, shown);
    QFETCH(bool, offered);
    setUp(3);
    int asked = 0;
    Kv::ModalDialog::setHandler([&](QDialog& dialog) {
        ++asked;
        const auto& print = dynamic_cast<QPrintDialog&>(dialog);
        if (print.testOption(QAbstractPrintDialog::PrintCurrentPage) != offered)
            return int(QDialog::Accepted); // prints, which the check below catches
        return int(QDialog::Rejected);
    });
    m_weaver->print(shown, *m_printer, nullptr);
    QCOMPARE(asked, 1);
    QCOMPARE(pdfPages(m_pdf), -1);
}

void TestKvFormWeaverPrint::dialogOffersEveryPage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("last");
    QTest::newRow("seven pages") << 7 << 7;
    QTest::newRow("no pages: one empty page") << 0 << 1;
}

void TestKvFormWeaverPrint::dialogOffersEveryPage()
{
    QFETCH(int, count);
    QFETCH(int, last);
    setUp(count);
    bool options = false;
    QList<int> pages;
    Kv::ModalDialog::setHandler([&](QDialog& dialog) {
        const auto& print = dynamic_cast<QPrintDialog&>(dialog);
        // Stays false if the handler is never run, so a missing dialog fails the test as well.
        options = print.testOption(QAbstractPrintDialog::PrintPageRange) &&
                  !print.testOption(QAbstractPrintDialog::PrintSelection) &&
                  print.testOption(QAbstractPrintDialog::PrintCollateCopies);
        pages = {print.minPage(), print.maxPage(), print.fromPage(), print.toPage()};
        return int(QDialog::Rejected);
    });
    m_weaver->print(1, *m_printer, nullptr);
    QVERIFY(options);
    // Minimum, maximum, from and to: the preset range covers the whole document, 1 to 7 for seven
    // pages and 1 to 1 for none.
    QCOMPARE(pages, (QList<int>{1, last, 1, last}));
    QCOMPARE(pdfPages(m_pdf), -1);
}

void TestKvFormWeaverPrint::cancelWritesNoFile()
{
    setUp(2);
    Kv::ModalDialog::setHandler([](QDialog&) { return int(QDialog::Rejected); });
    QSignalSpy progress(m_weaver.get(), &KvFormWeaver::progress);
    m_weaver->print(1, *m_printer, nullptr);
    QVERIFY(!QFile::exists(m_pdf));
    QVERIFY(progress.isEmpty());
    // The log holds this single entry, so a cancelled dialog leads to no further questions to the
    // client.
    QCOMPARE(m_client->calls, QStringList{u"doc"_s});
}

QTEST_MAIN(TestKvFormWeaverPrint)
#include "tst_kvformweaverprint.moc"
