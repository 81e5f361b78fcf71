#pragma once

#include "envelopesummaryreport.h"
#include "reportdialog.h"
#include "ui_envelopesummarydialog.h"

class EnvelopeListModel;

// The envelope summary's dialog: the envelopes to list, chosen in the shared envelope tree or
// as the Allocation Plan's envelopes; the report size (a letter page of two columns, business
// cards or organizer pages); and the outputs of every report dialog, on the size's page form
// and in its orientation. Close stores the selection (per data file) and the size.
class EnvelopeSummaryDialog final : public EnvelopeReportDialog, public Ui_EnvelopeSummaryDialog
{
    Q_OBJECT
public:
    EnvelopeSummaryDialog(EnvelopeListModel* model, QWidget* parent = nullptr);

    // The report as the last refresh made it.
    const EnvelopeSummaryReport& report() const { return m_report; }

public slots:
    void getDocInfo(KvFormWeaver::DocInfo& info) override;
    void getPageInfo(KvFormWeaver::PageInfo& info) override;
    void getRectInfo(KvFormWeaver::RectInfo& info) override;
    void getTableRectInfo(KvFormWeaver::RectInfo& info) override;
    void onHelpRequested();

private:
    void initReport() override;
    const ReportRows& rows() const override { return m_report; }
    const LetterReport* letterReport() const override { return nullptr; }
    QPageLayout::Orientation orientation() const override;
    void getSettings() override;
    void setSettings() override;
    // The table number an area carries in the report's size; 0 for none.
    int getTableIndex(int area) const;

    EnvelopeSummaryReport m_report;
};
