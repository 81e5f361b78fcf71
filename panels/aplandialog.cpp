/*
 * Lets the user edit the allocation plan as a grid and print, preview, export or copy it. The
 * model holds the plan; the view and footer show it, and the buttons change it through short menus
 * whose actions carry a number. Export, copy and the printed rows draw on one set of rows, made on
 * first use and dropped whenever the model reports a change. For printing, the form code asks for
 * the page count first by document, then by page, area and table cell. The plan is saved only by
 * OK.
 */
#include "aplandialog.h"

#include "aplanfooter.h"
#include "aplanmodel.h"
#include "aplanrows.h"
#include "aplanview.h"
#include "kvwindowsize.h"
#include "mainwindowbase.h"
#include "prompter.h"
#include "reportoutput.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

constexpr auto App = BrelvoSettingsBin::App;
const QString SizeKey = u"APlanDialog.size"_s;
const QString SpanKey = u"APlanDialog.span"_s;
const QString ExportDirKey = u"Default.ExportDir"_s;
const QString ExportFileKey = u"APlanDialog.ExportFileName"_s;

// The printed table: the headings, 68 plan rows and the totals line on every page.
constexpr int RowsPerPage = 68;
// Adds the heading and the totals line, which makes 70: row 1 holds the headings, rows 2 to 69 the
// plan and row 70 the totals.
constexpr int TableRows = RowsPerPage + 2;
// A position in the span box, used when no span is stored and written back when the box has none
// in the range 0 to 3.
constexpr int MonthSpan = 2;

BrelvoSettings& settingsStore()
{
    return MainWindowBase::mainWindow->data.settings;
}

// A menu shows "&" as the mark of a shortcut key: a template's name is written with it doubled
// and read back from the action's text.
QString menuText(const QString& name)
{
    // Works on a copy, since replace changes its string in place. "Rent & Food" becomes "Rent &&
    // Food", and menuName turns it back into the name that the model knows.
    return QString(name).replace(u'&', u"&&"_s);
}

QString menuName(const QAction* action)
{
    return action->text().replace(u"&&"_s, u"&"_s);
}

// The number is what the triggered handlers switch on, so it must agree with their cases; the text
// matters only for template entries.
QAction* addEntry(QMenu& menu, const QString& text, int data)
{
    QAction* action = menu.addAction(text);
    action->setData(data);
    return action;
}

} // namespace

APlanDialog::APlanDialog(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The model comes first because the view is built on it, and the footer in turn on the view.
    m_model = new APlanModel(this);
    m_view = new APlanView(m_model, this);
    layoutTable->insertWidget(0, m_view);
    m_footer = new APlanFooter(m_view, this);
    layoutTable->insertWidget(1, m_footer);

    cbSpan->setMinimumHeight(btnAdd->sizeHint().height());

    connect(btnAdd, &QToolButton::clicked, this, &APlanDialog::onAdd);
    connect(btnRemove, &QToolButton::clicked, this, &APlanDialog::onRemove);
    connect(btnUnsort, &QToolButton::clicked, this, &APlanDialog::onUnsort);
    connect(btnPrint, &QToolButton::clicked, this, &APlanDialog::onPrint);
    connect(cbSpan, &QComboBox::currentIndexChanged, m_model, &APlanModel::updateSpan);
    connect(buttonBox, &QDialogButtonBox::helpRequested, this, &APlanDialog::onHelpRequested);
    // The outputs' rows are made again after any change of the grid: an edit, a new span, a
    // sort or a template added or removed.
    const auto dropRows = [this] {
        // Only drops the rows; planRows makes them again when an output next asks, so a series of
        // edits costs no rebuilding.
        m_rows.reset();
    };
    connect(m_model, &QAbstractItemModel::dataChanged, this, dropRows);
    connect(m_model, &QAbstractItemModel::modelReset, this, dropRows);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, dropRows);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, dropRows);

    m_view->setFocus();
    // Runs after the connections are made, so a stored span that changes the box also reaches the
    // model by signal.
    getSettings();
}

APlanDialog::~APlanDialog()
{
    // The outputs' rows, the view and the footer follow the model: they go first.
    m_rows.reset();
    // Deleting a child takes it off the dialog's child list, so QDialog's destructor does not
    // delete it a second time.
    delete m_footer;
    delete m_view;
    delete m_model;
}

void APlanDialog::getSettings()
{
    Kv::resizeToStored(*this, settingsStore().getSetting(App, SizeKey, {}));

    const int span = settingsStore().getSetting(App, SpanKey, MonthSpan).toInt();
    // A stored number outside the box's range is ignored, and box and model keep the span they
    // have.
    if (span >= 0 && span <= 3) {
        cbSpan->setCurrentIndex(span);
        // The box emits no signal when the stored span is already its current index, so the model
        // is told directly as well.
        m_model->updateSpan(span);
    }
}

void APlanDialog::setSettings()
{
    settingsStore().setSetting(App, SizeKey, size());
    const int span = cbSpan->currentIndex();
    settingsStore().setSetting(App, SpanKey, span >= 0 && span <= 3 ? span : MonthSpan);
}

// The order matters: the plan is saved first, then the window size and span, and only then does
// the dialog close. A refusal therefore leaves the stored settings alone too.
void APlanDialog::accept()
{
    // A plan that could not be booked is not saved; the dialog stays open to mend it.
    QString refusal;
    if (!m_model->save(&refusal)) {
        Prompter::warning(this, tr("Allocation Plan"), refusal);
        return;
    }
    setSettings();
    QDialog::accept();
}

void APlanDialog::popUp(QMenu& menu, QToolButton* button)
{
    menu.exec(button->mapToGlobal(QPoint(button->width() - 1, button->height() - 1)));
}

// Offers the templates of types ActMult and EnvMult that the plan does not hold yet. False means
// none was found and the menu is still empty; onAdd then goes straight to a new template instead
// of showing it.
bool APlanDialog::fillAddMenu(QMenu& menu) const
{
    const XTemplateList& list = MainWindowBase::mainWindow->data.templateList;
    QStringList inPlan;
    for (const XTemplate& t : m_model->getTemplates())
        inPlan.append(t.name);
    bool listed = false;
    for (const QString& name : list.getTemplates(false)) {
        const XTemplateType type = list.getTemplate(name).type;
        if (inPlan.contains(name) ||
            (type != XTemplateType::ActMult && type != XTemplateType::EnvMult))
            continue;
        addEntry(menu, menuText(name), 1);
        listed = true;
    }
    if (listed) {
        menu.addSeparator();
        // Number 2 marks the fixed entry, so a template that happens to bear the same text still
        // arrives as number 1 and is told apart.
        addEntry(menu, tr("Add New Template..."), 2);
    }
    return listed;
}

void APlanDialog::fillRemoveMenu(QMenu& menu) const
{
    for (const XTemplate& t : m_model->getTemplates())
        addEntry(menu, menuText(t.name), 1);
    menu.addSeparator();
    addEntry(menu, tr("Remove All Templates"), 2);
}

// The numbers go unchanged to ReportOutput::runPrintMenuEntry, so they must match what that
// function expects.
void APlanDialog::fillPrintMenu(QMenu& menu) const
{
    addEntry(menu, tr("Print Plan"), 1);
    addEntry(menu, tr("Preview Plan"), 2);
    addEntry(menu, tr("Export Plan"), 3);
    addEntry(menu, tr("Copy Plan to Clipboard"), 4);
}

void APlanDialog::onAdd()
{
    if (MainWindowBase::mainWindow->data.templateList.size() == 0) {
        m_model->newTemplate();
        return;
    }
    QMenu menu(this);
    if (!fillAddMenu(menu)) {
        m_model->newTemplate();
        return;
    }
    // Must be connected before popUp, because exec returns only after the choice has been made.
    connect(&menu, &QMenu::triggered, this, &APlanDialog::doAddMenu);
    popUp(menu, btnAdd);
}

void APlanDialog::onRemove()
{
    QMenu menu(this);
    fillRemoveMenu(menu);
    connect(&menu, &QMenu::triggered, this, &APlanDialog::doRemoveMenu);
    popUp(menu, btnRemove);
}

void APlanDialog::onUnsort()
{
    // Going back to the unsorted state is itself a sort, by the order field, ascending.
    m_model->sortByField(APlanModel::FieldOrder, Qt::AscendingOrder);
}

void APlanDialog::onPrint()
{
    QMenu menu(this);
    fillPrintMenu(menu);
    connect(&menu, &QMenu::triggered, this, &APlanDialog::doPrintAction);
    popUp(menu, btnPrint);
}

void APlanDialog::doAddMenu(QAction* action)
{
    switch (action->data().toInt()) {
    case 1:
        m_model->addTemplate(menuName(action));
        break;
    case 2:
        m_model->newTemplate();
        break;
    default:
        break;
    }
}

void APlanDialog::doRemoveMenu(QAction* action)
{
    switch (action->data().toInt()) {
    case 1:
        m_model->removeTemplate(menuName(action));
        break;
    case 2:
        m_model->clear();
        break;
    default:
        break;
    }
}

void APlanDialog::doPrintAction(QAction* action)
{
    ReportOutput::runPrintMenuEntry(this, action->data().toInt());
}

void APlanDialog::reportPrint()
{
    ReportOutput::print(this, QPageLayout::Portrait);
}

void APlanDialog::reportPreview()
{
    ReportOutput::preview(this, QPageLayout::Portrait);
}

// Builds the rows on the first request after a change. The reference is good only until the model
// next reports one, so callers use it at once and do not keep it.
const APlanRows& APlanDialog::planRows() const
{
    if (!m_rows)
        m_rows = std::make_unique<APlanRows>(*m_model);
    return *m_rows;
}

void APlanDialog::reportExport()
{
    BrelvoSettings& settings = settingsStore();
    const QString folder = settings.getSetting(App, ExportDirKey, QString()).toString();
    const QString proposal =
        settings.getSetting(App, ExportFileKey, QString(folder + u"/aplan.csv"_s)).toString();
    const QString path = Prompter::getSaveFileName(this, tr("Open File for Export"), proposal,
                                                   tr("CSV Text (*.csv)"));
    // A cancelled file dialog gives an empty path; nothing is written and the stored export
    // settings stay as they are.
    if (path.isEmpty())
        return;

    // The file is replaced only once the whole plan is written: a full disk or a folder that
    // cannot be written leaves any earlier file as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (written) {
        QTextStream out(&file);
        planRows().writeCsv(out);
        // The stream buffers its text, so it is flushed before its status is read; otherwise a
        // failed write could go unnoticed and the end of the plan could miss the commit.
        out.flush();
        // commit runs only if the stream is in order. Without it, QSaveFile throws its temporary
        // file away and the target is not touched.
        written = out.status() == QTextStream::Ok && file.commit();
    }
    if (!written) {
        Prompter::warning(this, tr("Export Plan"),
                          tr("The Allocation Plan could not be written to \"%1\". %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }

    // The export settings change only after a successful commit.
    const QFileInfo info(path);
    settings.setSetting(App, ExportDirKey, info.absoluteDir().path());
    settings.setSetting(App, ExportFileKey, info.absolutePath());
}

void APlanDialog::reportCopy()
{
    ReportOutput::copy(planRows());
}

void APlanDialog::getDocInfo(KvFormWeaver::DocInfo& info)
{
    const int n = std::max(planRows().planRowCount(), 1);
    // Rounds up to whole pages: 68 rows give 1 page, 69 give (69 + 67) / 68 = 2. An empty plan
    // counts as one row and still prints a page with headings and totals.
    info.pageCount = (n + RowsPerPage - 1) / RowsPerPage;
}

void APlanDialog::getPageInfo(KvFormWeaver::PageInfo& info)
{
    info.formPath = u":/Forms/letter.svg"_s;
}

// Describes one area of the page, chosen by its number: 1 is the title with the chosen span, 2 the
// plan table, 3 the page footer. Any other area keeps type 0 and gets no text here.
void APlanDialog::getRectInfo(KvFormWeaver::RectInfo& info)
{
    info.type = 0;
    info.fontFamily = ReportOutput::reportFont();
    info.flags = 0;
    switch (info.area) {
    case 1:
        info.type = 1;
        info.text = tr("Allocation Plan - %1").arg(cbSpan->currentText());
        info.flags = 0x44;
        break;
    case 2:
        info.type = 2;
        info.flags = 0x6000;
        info.textColor = Qt::black;
        info.fillColor = QColor();
        info.lineWidth = 0.0;
        // The row count is fixed, so a part-filled last page still has its totals in row 70.
        info.rows = TableRows;
        info.columnWidths = {50};
        // Widths follow the model's column count: five columns give 50, 25, 25, 25, 25. A column
        // added to the model is printed without a change here.
        for (int c = 1; c < m_model->columnCount(); ++c)
            info.columnWidths.append(25);
        break;
    case 3:
        info.type = 1;
        info.text = ReportOutput::footer(info.page);
        info.flags = 2;
        break;
    default:
        break;
    }
}

// Fills one table cell. Rows and columns count from 1 here but from 0 in the model and the plan
// rows, hence the c - 1 throughout.
void APlanDialog::getTableRectInfo(KvFormWeaver::RectInfo& info)
{
    const int r = info.row;
    const int c = info.column;
    info.type = 1;
    info.textColor = Qt::black;
    if (r == 1) {
        info.fillColor = Qt::lightGray;
        info.flags = 0x204;
        info.text = m_model->headerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        return;
    }
    // The totals come from the model and do not depend on the page, so each page repeats the same
    // line.
    if (r == TableRows) {
        info.fillColor = Qt::lightGray;
        info.flags = c == 1 ? 1 : 2;
        info.text = m_model->footerData(c - 1, Qt::Horizontal, Qt::DisplayRole).toString();
        return;
    }
    info.fillColor = c <= 2 ? QColor(Qt::lightGray) : QColor(Qt::white);
    // Maps page and row to a plan row, counted from 0: page 1 row 2 is item 0, page 1 row 69 is
    // item 67, and page 2 row 2 is item 68.
    const int item = (info.page - 1) * RowsPerPage + (r - 2);
    // Past the last plan row the cell gets no text, but its background is already set, so the
    // shading of the first two columns runs down to the totals.
    if (item < planRows().planRowCount()) {
        info.text = planRows().cell(item, c - 1);
        info.flags = c == 1 ? 0x201 : 2;
    }
}

void APlanDialog::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(tr("Allocation_Plan"));
}
