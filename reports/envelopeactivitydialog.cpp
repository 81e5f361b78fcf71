/*
 * Connects the dialog's widgets to the envelope activity report. The range box and the two date
 * fields follow each other through signals: a preset writes the dates, and an edited date sets the
 * box back to "Custom". initReport() reads the widgets as they stand and refreshes the report from
 * them. Restoring the settings relies on the same signals, so it comes last in the constructor,
 * after the connections.
 */
#include "envelopeactivitydialog.h"

#include "envelopelistmodel.h"
#include "kvdatetools.h"
#include "kvvalidators.h"
#include "mainwindowbase.h"
#include "reportdates.h"

using namespace Qt::StringLiterals;

EnvelopeActivityDialog::EnvelopeActivityDialog(EnvelopeListModel* model, QWidget* parent)
    : EnvelopeReportDialog(u"EnvelopeActivityDialog"_s, u"/activity.csv"_s, parent)
    , m_report(MainWindowBase::mainWindow->data.envelopeList,
               MainWindowBase::mainWindow->data.xManager)
{
    // Creates the widgets, so it must precede every use of them below.
    setupUi(this);
    setUpTree(envelopeView, model);

    connect(btnPrint, &QPushButton::clicked, this, &EnvelopeActivityDialog::onPrint);
    connect(btnPreview, &QPushButton::clicked, this, &EnvelopeActivityDialog::onPreview);
    connect(btnCopy, &QPushButton::clicked, this, &EnvelopeActivityDialog::onCopy);
    connect(btnExport, &QPushButton::clicked, this, &EnvelopeActivityDialog::onExport);
    connect(btnHelp, &QPushButton::clicked, this, &EnvelopeActivityDialog::onHelpRequested);
    connect(btnClose, &QPushButton::clicked, this, &EnvelopeActivityDialog::accept);
    connect(btnSelectAll, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectAll);
    connect(btnSelectNone, &QToolButton::clicked, this, &EnvelopeActivityDialog::onSelectNone);
    connect(btnSelectAllocPlan, &QToolButton::clicked, this,
            &EnvelopeActivityDialog::onSelectAllocPlan);
    connect(cmbRange, &QComboBox::currentIndexChanged, this,
            &EnvelopeActivityDialog::onRangeChanged);
    // Connected before the validators exist, so the range follows an edit before the field is
    // rewritten.
    connect(editFrom, &QLineEdit::editingFinished, this, &EnvelopeActivityDialog::onDatesChanged);
    connect(editTo, &QLineEdit::editingFinished, this, &EnvelopeActivityDialog::onDatesChanged);
    new KvDateValidator(editFrom, KvDateTools::formatShort(), false); // children of the fields
    new KvDateValidator(editTo, KvDateTools::formatShort(), false);
    adjustSize();
    getSettings();
}

EnvelopeActivityDialog::~EnvelopeActivityDialog()
{
    // A dialog destroyed while shown hides first, and a date field that loses the focus then
    // would reach a dialog that is half gone.
    disconnect(editFrom, nullptr, this, nullptr);
    // The null signal and method act as wildcards: every connection from the field to this dialog
    // goes.
    disconnect(editTo, nullptr, this, nullptr);
}

// Setting the text from code does not emit editingFinished, so the dates written here do not
// bounce back through onDatesChanged() and turn the preset into "Custom".
void EnvelopeActivityDialog::onRangeChanged()
{
    const int index = cmbRange->currentIndex();
    if (index == 0) {
        editFrom->setFocus(Qt::OtherFocusReason);
        editFrom->selectAll();
        return;
    }
    const auto [from, to] = EnvelopeActivityReport::presetRange(index, ReportDates::today());
    editFrom->setText(KvDateTools::fieldText(from));
    editTo->setText(KvDateTools::fieldText(to));
}

void EnvelopeActivityDialog::onDatesChanged()
{
    // Does nothing further when the box is already at 0, as no change is signalled. Otherwise
    // onRangeChanged() runs its "Custom" branch, which leaves the typed dates in place.
    cmbRange->setCurrentIndex(0);
}

void EnvelopeActivityDialog::onHelpRequested()
{
    openHelp(tr("Envelope_Activity_Report"));
}

// The one list behind the report's columns and the stored box states, so a new column needs its
// entry here. The boxes' object names are the setting keys: renaming a box loses its stored state.
QList<std::pair<QCheckBox*, int>> EnvelopeActivityDialog::columnBoxes() const
{
    return {{cbAllocs, EnvelopeActivityReport::AllocColumn},
            {cbExpenses, EnvelopeActivityReport::ExpenseColumn},
            {cbXfersIn, EnvelopeActivityReport::XferInColumn},
            {cbXfersOut, EnvelopeActivityReport::XferOutColumn},
            {cbAllIn, EnvelopeActivityReport::AllInColumn},
            {cbAllOut, EnvelopeActivityReport::AllOutColumn},
            {cbStart, EnvelopeActivityReport::StartColumn},
            {cbEnd, EnvelopeActivityReport::EndColumn}};
}

void EnvelopeActivityDialog::initReport()
{
    QList<int> shown;
    for (const auto& [box, code] : columnBoxes()) {
        if (box->isChecked())
            shown.append(code);
    }
    // The dates are parsed from the field texts at each refresh; the range box itself is not
    // consulted, since a preset has already written its dates into the fields.
    m_report.refresh(getSelected(), KvDateTools::parse(editFrom->text()),
                     KvDateTools::parse(editTo->text()), cmbAverage->currentIndex(), shown);
}

void EnvelopeActivityDialog::getSettings()
{
    restoreSelection();
    const QDate today = ReportDates::today();
    // The dates go in before the range, so that a preset can overwrite them. With January's dates
    // and range 4 stored, opening in March shows 1 to 31 March; with range 0 the box does not
    // change, no signal comes and the January dates stay.
    editFrom->setText(KvDateTools::fieldText(setting(u"dateFrom"_s, today).toDate()));
    editTo->setText(KvDateTools::fieldText(setting(u"dateTo"_s, today).toDate()));
    // The box starts at "Custom": any other stored range writes that range's dates for today.
    cmbRange->setCurrentIndex(setting(u"dateRange"_s, 4).toInt());
    for (const auto& [box, code] : columnBoxes())
        box->setChecked(setting(box->objectName(), true).toBool());
    cmbAverage->setCurrentIndex(setting(u"average"_s, 0).toInt());
}

void EnvelopeActivityDialog::setSettings()
{
    EnvelopeReportDialog::setSettings();
    // Stored as dates, not as the text shown; getSettings() formats them again for the fields.
    setSetting(u"dateFrom"_s, KvDateTools::parse(editFrom->text()));
    setSetting(u"dateTo"_s, KvDateTools::parse(editTo->text()));
    setSetting(u"dateRange"_s, cmbRange->currentIndex());
    for (const auto& [box, code] : columnBoxes())
        setSetting(box->objectName(), box->isChecked());
    setSetting(u"average"_s, cmbAverage->currentIndex());
}
