#pragma once

#include "envelopeactivityreport.h"
#include "kvformweaver.h"
#include "ui_envelopeactivitydialog.h"

#include <QDialog>

class EnvelopeListModel;

// The envelope activity report's dialog: the envelopes to report (each with every envelope
// below it), chosen in the shared envelope tree or as the Allocation Plan's envelopes; the date
// range (a preset or typed dates); the columns; the averaging; and Print, Preview, Copy to
// Clipboard and Export to File, each of which makes the report anew from the document first.
// Reaches the document, its settings and help through MainWindowBase::mainWindow; changes
// nothing but its own settings, the clipboard and the export file. Close stores the choices
// (the selection per data file); Escape stores nothing.
class EnvelopeActivityDialog final : public QDialog, public Ui_EnvelopeActivityDialog
{
    Q_OBJECT
public:
    EnvelopeActivityDialog(EnvelopeListModel* model, QWidget* parent = nullptr);

    // The report as the last refresh made it.
    const EnvelopeActivityReport& report() const { return m_report; }

    // Stores the settings, then accepts.
    void accept() override;

public slots:
    // Selects every envelope, collapsed ones included.
    void onSelectAll();
    void onSelectNone();
    // Selects exactly the envelopes whose include-in-plan flag is set.
    void onSelectAllocPlan();
    // Writes the present range preset's dates into the fields; "Custom" focuses From instead.
    void onRangeChanged();
    // A date field was edited: the range becomes "Custom".
    void onDatesChanged();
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
    // The column boxes with their codes, in code order.
    QList<std::pair<QCheckBox*, int>> columnBoxes() const;

    EnvelopeActivityReport m_report;
};
