// Prints a 300-page register listing of the benchmark budget's largest account and times the
// form weaver against the yardstick of Qt's own SVG renderer drawing the same pages:
//   (a) renderPage of every page onto one Letter image at 150 dpi;
//   (b) the same pages written by getPageSVG beforehand, each parsed and drawn by
//       QSvgRenderer onto the same image (the yardstick);
//   (c) print of every page to a PDF file.
// The listing has the columns and cell styles of an account register that shows the memo,
// 64 rows a page under a title row; its client answers from strings made before the timing,
// a third of the rows with bank-style memos of 40 to 63 characters.
//
// Usage: bench_print [transactions]             (default 1000000)
//        bench_print --preview [transactions]   shows the listing in the print preview

#include "budgetgenerator.h"

#include "kvformweaver.h"
#include "kvmodaldialog.h"
#include "printpreviewdialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <array>

using namespace Qt::StringLiterals;
using namespace bench;

namespace {

// Upper bound on the listing: 300 * 64 = 19200 rows. A shorter register gives fewer pages, which
// is why the figures below divide by the page count the weaver reports and not by this constant.
constexpr int Pages = 300;
constexpr int RowsPerPage = 64;
constexpr int Rows = Pages * RowsPerPage;
// Largest passing ratio of the best renderPage run to the best QSvgRenderer run; it decides the
// exit status.
constexpr double Target = 0.3;

// The printed columns of the register: its field number, title, screen weight and cell flags.
struct Column
{
    int field;
    const char* title;
    int weight;
    int flags;
};
// The order here must match the order of the nine strings pushed for each row in main, because
// cell() uses the same column index for both.
constexpr std::array<Column, 9> Columns{{
    {10, "Code", 120, 0x201},
    {4, "Date", 140, 0x204},
    {12, "Payable To", 360, 0x201},
    {11, "Memo", 360, 0x201},
    {14, "Details", 300, 0x201},
    {5, "X", 30, 4},
    {8, "Payment", 140, 2},
    {9, "Deposit", 140, 2},
    {13, "Balance", 140, 2},
}};

// Answers the weaver from the listing's ready strings.
class Listing final : public QObject
{
public:
    // The handlers fill the info structs by reference, so they have to run directly inside the
    // weaver's signal. With this object as context, they are disconnected when the listing is
    // destroyed.
    Listing(KvFormWeaver& weaver, QString title, std::vector<std::array<QString, 9>> rows)
        : m_title(std::move(title))
        , m_rows(std::move(rows))
        , m_today(QLocale::system().toString(QDate(2026, 1, 15), QLocale::ShortFormat))
    {
        for (const Column& column : Columns)
            m_widths.append(column.weight);
        // Rounds up to whole pages: 64 rows give (64 + 63) / 64 = 1 page and 65 give 2. An empty
        // listing counts as one row, so it still has one page and the per-page divisions in main
        // never divide by zero.
        connect(&weaver, &KvFormWeaver::getDocInfo, this, [this](KvFormWeaver::DocInfo& info) {
            info.pageCount = (std::max<int>(int(m_rows.size()), 1) + RowsPerPage - 1) / RowsPerPage;
        });
        connect(&weaver, &KvFormWeaver::getPageInfo, this,
                [](KvFormWeaver::PageInfo& info) { info.formPath = u":/Forms/letter.svg"_s; });
        connect(&weaver, &KvFormWeaver::getRectInfo, this,
                [this](KvFormWeaver::RectInfo& info) { area(info); });
        connect(&weaver, &KvFormWeaver::getTableRectInfo, this,
                [this](KvFormWeaver::RectInfo& info) { cell(info); });
    }

private:
    void area(KvFormWeaver::RectInfo& info) const
    {
        info.fontFamily = u"Helvetica"_s;
        info.flags = 0;
        switch (info.area) {
        case 1:
            info.type = 1;
            info.text = m_title;
            info.flags = 0x44;
            break;
        case 2:
            info.type = 2;
            info.flags = 0x6000;
            info.textColor = Qt::black;
            info.lineWidth = 0;
            // One row more than the records on a page; cell() puts the column titles in row 1.
            info.rows = RowsPerPage + 1;
            info.columnWidths = m_widths;
            break;
        case 3:
            info.type = 1;
            info.text = u"Page %1, %2"_s.arg(info.page).arg(m_today);
            info.flags = 2;
            break;
        default:
            break;
        }
    }

    // Answers one table cell. Rows and columns count from 1: row 1 holds the titles, and rows from
    // 2 on map to the page's slice of m_rows.
    void cell(KvFormWeaver::RectInfo& info) const
    {
        const Column& column = Columns[std::size_t(info.column - 1)];
        if (info.row == 1) {
            info.type = 1;
            info.flags = 4;
            info.textColor = Qt::black;
            info.fillColor = Qt::lightGray;
            info.text = QString::fromLatin1(column.title);
            return;
        }
        // Page 1, row 2 is record 0; page 1, row 65 is record 63; page 2, row 2 is 1 * 64 + 0 =
        // record 64.
        const int row = (info.page - 1) * RowsPerPage + (info.row - 2);
        // The last page may be partly filled. With 100 records, page 2 runs out at row 38 (64 + 36
        // = 100), and from there on the info is left as the weaver passed it.
        if (row >= int(m_rows.size()))
            return;
        info.type = 1;
        info.textColor = Qt::black;
        info.fillColor = Qt::white;
        info.flags = column.flags;
        info.text = m_rows[std::size_t(row)][std::size_t(info.column - 1)];
    }

    QString m_title;
    std::vector<std::array<QString, 9>> m_rows;
    QString m_today;
    QList<int> m_widths;
};

// A memo as a bank writes it: 40 to 63 characters of card, terminal and place.
QString bankMemo(Random& random)
{
    static const char* const places[] = {"SPRINGFIELD", "RIVERSIDE",  "FAIRVIEW", "GREENVILLE",
                                         "MADISON",     "GEORGETOWN", "CLINTON",  "SALEM"};
    static const char* const kinds[] = {"POS PURCHASE", "DEBIT CARD PURCHASE", "ACH WITHDRAWAL",
                                        "RECURRING PAYMENT", "CHECKCARD"};
    // The arg calls are chained, so the random draws happen in reading order and a given seed
    // repeats the same memo. The terminal and reference numbers are padded with zeros to 5 and 9
    // digits.
    QString memo = u"%1 %2 TERMINAL %3 REF %4 %5 US"_s
                       .arg(QString::fromLatin1(random.pick(
                           std::vector<const char*>(std::begin(kinds), std::end(kinds)))))
                       .arg(1000 + random.below(9000))
                       .arg(random.below(100000), 5, 10, QChar(u'0'))
                       .arg(random.below(1000000000), 9, 10, QChar(u'0'))
                       .arg(QString::fromLatin1(places[random.below(8)]));
    const int length = 40 + random.below(24);
    // Short texts are filled up before the cut. The shortest combination, CHECKCARD with SALEM,
    // has 52 characters, so a length of 63 needs six fillers and is then cut back from 64.
    while (memo.size() < length)
        memo += u" X"_s;
    // A cut just after a space loses that space as well: 52 characters cut at 53 come back as 52.
    return memo.left(length).trimmed();
}

QString status(int s)
{
    return s == 3 ? u"X"_s : (s == 2 ? u"*"_s : QString());
}

} // namespace

int main(int argc, char* argv[])
{
    // Read before the application object exists, since QApplication picks its platform plugin
    // while it is constructed.
    const bool preview = argc > 1 && qstrcmp(argv[1], "--preview") == 0;
    // The timings need no screen.
    if (!preview && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering makes each result appear as soon as it is printed, even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int transactions = DefaultTransactions;
    // Text that is not a number converts to 0 and is raised to 1 transaction. After --preview the
    // count is one argument further along.
    if (argc > (preview ? 2 : 1))
        transactions = std::max(1, QString::fromLocal8Bit(argv[preview ? 2 : 1]).toInt());

    Budget budget;
    Generator generator(budget);
    for (int i = 0; i < transactions; ++i)
        budget.store.createXItem(generator.next());

    // The largest account's register as it opens, newest first, with running sums.
    const int account = generator.mainAccount();
    QMap<int, QString> accountNames;
    QMap<int, QString> envelopeNames;
    budget.accounts.getMap(accountNames);
    budget.envelopes.getMap(envelopeNames);
    const XSortContext context{0, accountNames, envelopeNames};
    XIndex reg;
    // The sums are computed over the entire register before it is cut to the printed rows, so the
    // Balance column shows true register balances.
    budget.store.refreshXIndex(reg, XSumMode::All, XFilterAccount(account),
                               XSortInfo{XDataField::Date, Qt::DescendingOrder}, context);
    const int rowCount = std::min(Rows, reg.size());

    // A fixed seed, so the same rows get bank-style memos with the same text in each run with the
    // same number of transactions.
    Random random(Seed + 1);
    const QString dateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
    std::vector<std::array<QString, 9>> rows;
    rows.reserve(std::size_t(rowCount));
    int bankMemos = 0;
    for (int row = 0; row < rowCount; ++row) {
        const XData& d = budget.store.getXData(reg[row].xid);
        QString details;
        // A simple record shows its envelope and a transfer the account of its partner record. The
        // partner index is checked first because a negative one has no record to look up; such a
        // transfer falls through to the split label.
        if (d.kind == XDataType::Simple)
            details = envelopeNames.value(d.envelope);
        else if (d.kind == XDataType::Xfer && d.partnerXid >= 0)
            details = accountNames.value(budget.store.getXData(d.partnerXid).account);
        else
            details = u"--Split--"_s;
        QString memo = d.getMemo();
        if (random.below(3) == 0) {
            memo = bankMemo(random);
            ++bankMemos;
        }
        // A negative amount goes to Payment with its sign turned, so a count of -1234 prints as a
        // positive figure there. Zero and positive amounts go to Deposit.
        const bool payment = d.amount.count() < 0;
        rows.push_back({d.getCode(), d.date.toDate().toString(dateFormat), d.getPayee(), memo,
                        details, status(d.accountStatus),
                        payment ? (-d.amount).toString(1) : QString(),
                        payment ? QString() : d.amount.toString(1), reg[row].sum.toString(1)});
    }

    KvFormWeaver weaver;
    // Must be connected before the page count is asked for, since the listing supplies it. The
    // rows are moved away here, so later output uses rowCount.
    Listing listing(weaver, accountNames.value(account), std::move(rows));
    const int pages = weaver.getPageCount();
    std::printf("listing: %d pages, %d rows (%d with bank-style memos) of %d in the register\n",
                pages, rowCount, bankMemos, reg.size());
    if (preview) {
        PrintPreviewDialog dialog(weaver, QPageLayout::Portrait, nullptr);
        return dialog.exec() == QDialog::Accepted ? 0 : 1;
    }

    // Letter is 8.5 by 11 inches, which makes 1275 by 1650 pixels.
    const QSize letter = QPageSize(QPageSize::Letter).sizePixels(150);
    QImage image(letter, QImage::Format_ARGB32_Premultiplied);
    // QImage stores its resolution per metre: 150 / 0.0254 rounds to 5906. Without it, font sizes
    // in points would follow the image's default resolution instead of 150 dpi.
    image.setDotsPerMeterX(qRound(150 / 0.0254));
    image.setDotsPerMeterY(qRound(150 / 0.0254));

    // Written ahead of the timing, so the yardstick covers parsing and drawing but not the cost of
    // producing the SVG.
    std::vector<QByteArray> svgs;
    svgs.reserve(std::size_t(pages));
    qint64 svgBytes = 0;
    for (int page = 1; page <= pages; ++page) {
        svgs.push_back(weaver.getPageSVG(page));
        svgBytes += svgs.back().size();
    }

    // Clearing the image and opening a painter are part of both loops, so the two times carry the
    // same overhead. The painter's scope ends before the next fill.
    const auto renderAll = [&] {
        for (int page = 1; page <= pages; ++page) {
            image.fill(Qt::white);
            QPainter painter(&image);
            weaver.renderPage(page, painter);
        }
    };
    const auto svgAll = [&] {
        for (const QByteArray& svg : svgs) {
            image.fill(Qt::white);
            QPainter painter(&image);
            // Constructed inside the loop so that parsing is timed for each page.
            QSvgRenderer renderer(svg);
            renderer.render(&painter);
        }
    };
    // Interleaved, so that both see the same state of the machine; best of three each.
    double render = 0;
    double yardstick = 0;
    for (int run = 0; run < 3; ++run) {
        Clock::time_point start = Clock::now();
        renderAll();
        const double r = seconds(Clock::now() - start);
        start = Clock::now();
        svgAll();
        const double y = seconds(Clock::now() - start);
        // The first run sets the value outright; a minimum taken against the initial 0 would stay
        // 0.
        render = run == 0 ? r : std::min(render, r);
        yardstick = run == 0 ? y : std::min(yardstick, y);
    }
    std::printf("SVG text of every page (getPageSVG, before the timing): %.1f kB a page\n",
                svgBytes / 1024.0 / pages);
    std::printf("QSvgRenderer drawing the written SVG of %d pages at 150 dpi (the yardstick): "
                "%.3f s, %.1f ms a page\n",
                pages, yardstick, yardstick * 1000 / pages);
    std::printf("renderPage of %d pages at 150 dpi: %.3f s = %.3f x QSvgRenderer of the same "
                "pages (target %.1f x)\n",
                pages, render, render / yardstick, Target);

    // Removes the directory and the PDF when main returns, so the file size has to be read before
    // then.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"listing.pdf"_s);
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setOutputFileName(pdf);
    // Accepts dialogs that reach this handler, so that printing does not wait for a user. The
    // preview branch has already returned by now and is not affected.
    Kv::ModalDialog::setHandler([](QDialog&) { return int(QDialog::Accepted); });
    const Clock::time_point start = Clock::now();
    weaver.print(1, printer, nullptr);
    const double printing = seconds(Clock::now() - start);
    const qint64 bytes = QFileInfo(pdf).size();
    std::printf("print of %d pages to a PDF file: %.3f s, %.1f ms and %.1f kB a page\n", pages,
                printing, printing * 1000 / pages, bytes / 1024.0 / pages);
    // Only the drawing ratio decides the result; the PDF figures are informative.
    return render / yardstick <= Target ? 0 : 1;
}
