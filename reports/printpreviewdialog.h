#pragma once

#include "ui_printpreviewdialog.h"

#include <QDialog>
#include <QPageLayout>
#include <QPrinter>

class KvFormWeaver;
class QPrintPreviewWidget;

// Shows a weaver's document one page at a time, the current page, drawn by the weaver: page
// moves, a page field, zoom (buttons, fit modes, Control with the mouse wheel anywhere in the
// application while the dialog exists) and printing through the weaver. The weaver's owner
// keeps it, with its request signals connected, alive until the dialog is gone; the dialog
// asks for pages at any time while it runs. Close stores the dialog's size and accepts;
// Escape and the window's close box reject and store nothing. Reaches its size setting and
// help topic through MainWindowBase::mainWindow.
class PrintPreviewDialog final : public QDialog, public Ui_PrintPreviewDialog
{
    Q_OBJECT
public:
    // Asks the weaver for the page count and shows page 1 in the given orientation, at the
    // stored size or else two thirds of the first screen, no larger than the screen leaves.
    PrintPreviewDialog(KvFormWeaver& weaver, QPageLayout::Orientation orientation,
                       QWidget* parent = nullptr);
    ~PrintPreviewDialog() override;

    // The page shown, from 1.
    int currentPage() const { return m_currentPage; }
    // The weaver's page count, taken when the dialog was made; 1 for a document without pages,
    // which shows as one empty page.
    int pageCount() const { return m_pageCount; }
    // The preview widget (a child of the dialog).
    QPrintPreviewWidget* previewWidget() const { return m_preview; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Stores the size and accepts.
    void close();
    // Prints through the weaver, offering the shown page as the current page.
    void print();
    // Page moves; each does nothing when it would not change the page.
    void first();
    void prev();
    void next();
    void last();
    // Shows the page typed in the page field (a non-number or a number below 1 is page 1, a
    // number past the end the last page) and writes the field anew.
    void goToPage();
    // Fit the whole page, or its width, into the view once; the factor then stays fixed.
    void page();
    void width();
    // Zoom by 1.25 up to 10, or by 0.75 down to 0.1.
    void zoomIn();
    void zoomOut();
    // Draws the current page on the preview's printer.
    void onPaintRequested(QPrinter* printer);
    void onHelpRequested();

private:
    void getSettings();
    void setSettings();
    // Makes page current and rebuilds the preview.
    void showPage(int page);

    int m_pageCount; // at least 1
    int m_currentPage = 1;
    KvFormWeaver& m_weaver; // not owned
    QPrinter m_printer;
    QPrintPreviewWidget* m_preview = nullptr; // a child of the dialog
};
