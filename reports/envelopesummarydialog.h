#pragma once

#include "envelopesummaryreport.h"
#include "kvformweaver.h"
#include "ui_envelopesummarydialog.h"

#include <QDialog>
#include <QPageLayout>

class EnvelopeListModel;

// The envelope summary's dialog: the envelopes to list, chosen in the shared envelope tree or
// as the Allocation Plan's envelopes; the report size (a letter page of two columns, business
// cards or organizer pages); and Print, Preview, Copy to Clipboard and Export to File, each of
// which makes the report anew from the document first. Reaches the document, its settings and
// help through MainWindowBase::mainWindow; changes nothing but its own settings, the clipboard
// and the export file. Close stores the choices (the selection per data file); Escape stores
// nothing.
class EnvelopeSummaryDialog final : public QDialog, public Ui_EnvelopeSummaryDialog
{
    Q_OBJECT
public:
    EnvelopeSummaryDialog(EnvelopeListModel* model, QWidget* parent = nullptr);

    // The report as the last refresh made it.
    const EnvelopeSummaryReport& report() const { return m_report; }

    // Stores the settings, then accepts.
    void accept() override;

public slots:
    void onSelectAll();
    void onSelectNone();
    void onSelectAllocPlan();
    void onPrint();
    void onPreview();
    void onCopy();
    void onExport();
    void getDocInfo(KvFormWeaver::DocInfo& info);
    void getPageInfo(KvFormWeaver::PageInfo& info);
    void getRectInfo(KvFormWeaver::RectInfo& info);
    void getTableRectInfo(KvFormWeaver::RectInfo& info);
    void onHelpRequested();

private:
    void initReport();
    // The selected envelopes in the tree's pre-order, each once.
    QList<int> getSelected() const;
    void getSettings();
    void setSettings();
    // The table number an area carries in the report's size; 0 for none.
    int getTableIndex(int area) const;
    QPageLayout::Orientation orientation() const;

    EnvelopeSummaryReport m_report;
};
