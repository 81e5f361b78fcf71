#pragma once

#include "envelopeactivityreport.h"
#include "reportdialog.h"
#include "ui_envelopeactivitydialog.h"

#include <utility>

class EnvelopeListModel;

// The envelope activity report's dialog: the envelopes to report (each with every envelope
// below it), chosen in the shared envelope tree or as the Allocation Plan's envelopes; the date
// range (a preset or typed dates); the columns; the averaging; and the outputs of every report
// dialog. Close stores every choice, the selection per data file; a stored range preset other
// than "Custom" gives that preset's dates for today when the dialog opens.
class EnvelopeActivityDialog final : public EnvelopeReportDialog, public Ui_EnvelopeActivityDialog
{
    Q_OBJECT
public:
    EnvelopeActivityDialog(EnvelopeListModel* model, QWidget* parent = nullptr);
    ~EnvelopeActivityDialog() override;

    // The report as the last refresh made it.
    const EnvelopeActivityReport& report() const { return m_report; }

public slots:
    // Writes the present range preset's dates into the fields; "Custom" focuses From instead.
    void onRangeChanged();
    // A date field was edited: the range becomes "Custom".
    void onDatesChanged();
    void onHelpRequested();

private:
    void initReport() override;
    const ReportRows& rows() const override { return m_report; }
    const LetterReport* letterReport() const override { return &m_report; }
    void getSettings() override;
    void setSettings() override;
    // The column boxes with their codes, in code order.
    QList<std::pair<QCheckBox*, int>> columnBoxes() const;

    EnvelopeActivityReport m_report;
};
