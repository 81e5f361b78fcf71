/*
 * Drives a preview widget that holds a single page at a time and has the weaver draw it. Page
 * moves go through showPage, which records the page and makes the widget ask for a repaint; the
 * request arrives at onPaintRequested, which renders the recorded page. The fit and zoom methods
 * change only the widget's zoom and leave the page alone. One printer object serves both the
 * preview and printing, so the orientation set at construction reaches both.
 */
#include "printpreviewdialog.h"

#include "kvformweaver.h"
#include "kvvalidators.h"
#include "kvwindowsize.h"
#include "mainwindowbase.h"

#include <QPainter>
#include <QPrintPreviewWidget>
#include <QWheelEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString SizeKey = u"PrintPreviewDialog.size"_s;
constexpr double MaxZoom = 10.0;
constexpr double MinZoom = 0.1;

} // namespace

PrintPreviewDialog::PrintPreviewDialog(KvFormWeaver& weaver, QPageLayout::Orientation orientation,
                                       QWidget* parent)
    : QDialog(parent)
    // A document without pages is shown, numbered and offered for printing as one empty page.
    , m_pageCount(std::max(weaver.getPageCount(), 1))
    , m_weaver(weaver)
    , m_printer(QPrinter::PrinterResolution)
{
    setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Runs after setupUi, whose form geometry would otherwise replace the stored size.
    getSettings();
    m_printer.setPageOrientation(orientation);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    previewLayout->addWidget(m_preview);

    // A filter on the application sees the wheel events of other widgets too, the preview's inner
    // view included. It is installed after m_preview is made because the zoom methods it calls use
    // that pointer.
    QCoreApplication::instance()->installEventFilter(this);

    labelInfo->setText(tr("of %1").arg(m_pageCount));
    editPage->setText(u"1"_s);
    // Connected before goToPage, so the field is clamped before it is read.
    new KvIntValidator(editPage, 1, m_pageCount); // a child of the field

    connect(buttonClose, &QToolButton::clicked, this, &PrintPreviewDialog::close);
    connect(buttonPrint, &QToolButton::clicked, this, &PrintPreviewDialog::print);
    connect(buttonFirst, &QToolButton::clicked, this, &PrintPreviewDialog::first);
    connect(buttonPrevious, &QToolButton::clicked, this, &PrintPreviewDialog::prev);
    connect(buttonGoToPage, &QToolButton::clicked, this, &PrintPreviewDialog::goToPage);
    connect(buttonNext, &QToolButton::clicked, this, &PrintPreviewDialog::next);
    connect(buttonLast, &QToolButton::clicked, this, &PrintPreviewDialog::last);
    connect(buttonPage, &QToolButton::clicked, this, &PrintPreviewDialog::page);
    connect(buttonWidth, &QToolButton::clicked, this, &PrintPreviewDialog::width);
    connect(buttonZoomIn, &QToolButton::clicked, this, &PrintPreviewDialog::zoomIn);
    connect(buttonZoomOut, &QToolButton::clicked, this, &PrintPreviewDialog::zoomOut);
    connect(buttonHelp, &QToolButton::clicked, this, &PrintPreviewDialog::onHelpRequested);
    connect(editPage, &QLineEdit::editingFinished, this, &PrintPreviewDialog::goToPage);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this,
            &PrintPreviewDialog::onPaintRequested);
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

bool PrintPreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                zoomIn();
            else
                zoomOut();
            // Consumed, so the widget under the pointer does not scroll as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewDialog::close()
{
    setSettings();
    accept();
}

void PrintPreviewDialog::print()
{
    m_weaver.print(m_currentPage, m_printer, this);
}

// The page is recorded before updatePreview, because the repaint this triggers reads m_currentPage
// in onPaintRequested.
void PrintPreviewDialog::showPage(int page)
{
    m_currentPage = page;
    editPage->setText(QString::number(page));
    m_preview->updatePreview();
}

void PrintPreviewDialog::first()
{
    if (m_currentPage != 1)
        showPage(1);
}

void PrintPreviewDialog::prev()
{
    if (m_currentPage > 1)
        showPage(m_currentPage - 1);
}

void PrintPreviewDialog::next()
{
    if (m_currentPage < m_pageCount)
        showPage(m_currentPage + 1);
}

void PrintPreviewDialog::last()
{
    if (m_currentPage != m_pageCount)
        showPage(m_pageCount);
}

void PrintPreviewDialog::goToPage()
{
    bool ok = false;
    int page = editPage->text().toInt(&ok, 10);
    if (!ok || page < 1)
        page = 1;
    page = std::min(page, m_pageCount);
    // The field's editingFinished and the button can both bring the same entry here; the second
    // call finds the page already current and does not rebuild the preview.
    if (page != m_currentPage)
        showPage(page);
    editPage->setText(QString::number(m_currentPage));
}

void PrintPreviewDialog::page()
{
    // The widget starts in this mode, already fitted. Each zoom change made here ends in custom
    // mode, so the test holds only before the first one.
    if (m_preview->zoomMode() == QPrintPreviewWidget::FitInView)
        return;
    // The widget leaves the zoom alone when the whole page is already in view, so a page
    // shown small in a window made larger since would stay small: fit from a page that
    // overflows the view.
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_preview->setZoomFactor(MaxZoom);
    m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    // A fit mode would refit whenever the window is resized; custom zoom keeps the factor just
    // found.
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
}

void PrintPreviewDialog::width()
{
    if (m_preview->zoomMode() == QPrintPreviewWidget::FitToWidth)
        return;
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
}

void PrintPreviewDialog::zoomIn()
{
    const double factor = m_preview->zoomFactor();
    if (factor >= MaxZoom)
        return;
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // Steps multiply the factor on show, even one left by a fit: 1.0 goes to 1.25 and then 1.5625,
    // while 9.0 would give 11.25 and is held at 10.
    m_preview->setZoomFactor(std::min(MaxZoom, factor * 1.25));
}

void PrintPreviewDialog::zoomOut()
{
    const double factor = m_preview->zoomFactor();
    if (factor <= MinZoom)
        return;
    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // A step out does not undo a step in: 1.25 times 0.75 is 0.9375. From 0.12 the product 0.09 is
    // raised to 0.1.
    m_preview->setZoomFactor(std::max(MinZoom, factor * 0.75));
}

void PrintPreviewDialog::onPaintRequested(QPrinter* printer)
{
    // Painting ends when the painter goes out of scope, with one page drawn whatever the
    // document's length.
    QPainter painter(printer);
    m_weaver.renderPage(m_currentPage, painter);
}

void PrintPreviewDialog::onHelpRequested()
{
    if (MainWindowBase* window = MainWindowBase::mainWindow)
        window->openHelpTopic(tr("Print_Preview"));
}

void PrintPreviewDialog::getSettings()
{
    QVariant stored;
    if (const MainWindowBase* window = MainWindowBase::mainWindow)
        stored = window->data.settings.getSetting(BrelvoSettingsBin::App, SizeKey, {});
    // Without a main window stored stays an invalid variant, and the default size applies.
    Kv::resizeToStored(*this, stored);
}

void PrintPreviewDialog::setSettings()
{
    if (MainWindowBase* window = MainWindowBase::mainWindow)
        window->data.settings.setSetting(BrelvoSettingsBin::App, SizeKey, QSize(size()));
}
