#pragma once

#include "kvformweaver.h"

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QString>
#include <QVariant>

class BrelvoTreeModel;
class BrelvoTreeView;
class LetterReport;
class ReportRows;

// What the report dialogs do alike: the selection tree over a shared tree model; Print,
// Preview, Copy to Clipboard and Export to File, each of which makes the report anew
// (initReport) just before its output; the answers to the form weaver, by default those of a
// single-table report on the letter form (a weaver lives for one print or one preview); and
// their settings under "<area>.<name>", stored only by the Close button (accept), the selection
// per data file. Each dialog names its settings area ("AccountBalanceDialog") and its export
// file name ("/accounts.csv"). Reaches the document through MainWindowBase::mainWindow and
// changes nothing of it.
class ReportDialog : public QDialog
{
    Q_OBJECT
public:
    // Stores the settings (setSettings), then accepts: the Close button. Escape and the
    // window's close box reject and store nothing.
    void accept() override;

public slots:
    void onSelectNone();
    void onPrint();
    void onPreview();
    void onCopy();
    void onExport();
    virtual void getDocInfo(KvFormWeaver::DocInfo& info);
    virtual void getPageInfo(KvFormWeaver::PageInfo& info);
    virtual void getRectInfo(KvFormWeaver::RectInfo& info);
    virtual void getTableRectInfo(KvFormWeaver::RectInfo& info);

protected:
    ReportDialog(const QString& area, const QString& exportFileName, QWidget* parent);

    // Shows the model in the dialog's tree, names only, with the stored expanded state, and
    // gives the dialog its window flags (no context-help button, fixed size).
    void setUpTree(BrelvoTreeView* tree, BrelvoTreeModel* model);
    BrelvoTreeView* tree() const { return m_tree; }

    // Makes the report anew from the dialog's choices and the document.
    virtual void initReport() = 0;
    // The rows the last initReport made, for the clipboard and the CSV file.
    virtual const ReportRows& rows() const = 0;
    // The same as a letter report, for the default weaver answers; null when the dialog
    // answers the weaver itself.
    virtual const LetterReport* letterReport() const = 0;
    // The printer's and the preview's orientation.
    virtual QPageLayout::Orientation orientation() const { return QPageLayout::Portrait; }
    // The selected ids in the order of the report's lines.
    virtual QList<int> getSelected() const = 0;
    virtual void getSettings() = 0;
    // Stores the selection; each dialog stores its own choices after it.
    virtual void setSettings();

    // Restores the stored selection.
    void restoreSelection();
    // The application setting "<area>.<name>", or fallback.
    QVariant setting(const QString& name, const QVariant& fallback) const;
    void setSetting(const QString& name, const QVariant& value);
    void openHelp(const QString& topic);

private:
    const QString m_area;
    const QString m_exportFileName;
    BrelvoTreeView* m_tree = nullptr; // a child of the dialog's form
};

// The envelope reports' dialogs: the selection runs over the whole envelope tree.
class EnvelopeReportDialog : public ReportDialog
{
    Q_OBJECT
public slots:
    // Selects every envelope, collapsed ones included.
    void onSelectAll();
    // Selects exactly the envelopes whose include-in-plan flag is set.
    void onSelectAllocPlan();

protected:
    using ReportDialog::ReportDialog;

    // The selected envelopes in the tree's pre-order, each once.
    QList<int> getSelected() const override;
};
