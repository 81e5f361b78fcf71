/*
 * Each test picks envelopes, a date range and columns in a dialog opened through the shared
 * harness, then calls onCopy() to make the report and compares its lines, the fields or the
 * answers to a weaver. Range presets are worked out from a today that the tests can move, 14 May
 * 2025 unless a test sets another. Tests of stored settings open the dialog again after storing or
 * discarding choices, and one writes the settings directly before opening. The order matters
 * throughout: stored values and today are set before open(), and the report is read after
 * onCopy().
 */
#include "../fielddates.h"
#include "envelopeactivitydialog.h"
#include "reportfixture.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace reportfixture;

// The envelope activity report's dialog over the fixture budget: its printed pages, clipboard
// text and CSV file against golden files, the range presets, the envelope selection and the
// settings it keeps.
class TestEnvelopeActivityDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outputMatchesGolden();
    void pageAnswers();
    void rangePresetsFillTheFields_data();
    void rangePresetsFillTheFields();
    void editingADateSwitchesToCustom();
    void storedPresetIsRecomputedForToday();
    void selectionIsInTreeOrder();
    void selectAllReachesCollapsedEnvelopes();
    void allocationPlanSelection();
    void closeStoresEscapeDoesNot();
    void storedDatesKeepTheirCentury_data();
    void storedDatesKeepTheirCentury();
    void selectionIsKeptPerDataFile();

private:
    // Reads the report of the harness's current dialog, so a test calls onCopy() first; otherwise
    // the names do not reflect its latest selection.
    QStringList lineNames() const;

    // Holds the fixture budget and the dialog now under test, which lineNames() reaches through it
    // without being given a reference.
    DialogHarness<EnvelopeActivityDialog> m_h;
};

void TestEnvelopeActivityDialog::initTestCase()
{
    m_h.initTestCase();
}

void TestEnvelopeActivityDialog::init()
{
    m_h.init();
}

void TestEnvelopeActivityDialog::cleanup()
{
    m_h.cleanup();
}

QStringList TestEnvelopeActivityDialog::lineNames() const
{
    QStringList names;
    for (const EnvActItem& line : m_h.dialog->report().lines())
        names.append(line.name);
    return names;
}

// Checks the default range before the output, because the golden files hold figures for May 2025
// and would differ for any other range.
void TestEnvelopeActivityDialog::outputMatchesGolden()
{
    EnvelopeActivityDialog& dialog = m_h.open();
    // The defaults: this month (May 2025), every column, gross.
    QCOMPARE(dialog.cmbRange->currentIndex(), 4);
    QCOMPARE(dialog.editFrom->text(), u"5/1/25"_s);
    QCOMPARE(dialog.editTo->text(), u"5/31/25"_s);
    dialog.onSelectAll();

    m_h.checkOutput(dialog, u"envelope-activity"_s);
}

// Looks at a single page in detail: which columns are left after two are switched off, how wide
// they are, and how figures are written on paper.
void TestEnvelopeActivityDialog::pageAnswers()
{
    EnvelopeActivityDialog& dialog = m_h.open();
    select(dialog.envelopeView, m_h.envelopes({u"Fun"_s}));
    // With these two off, the envelope's name and six figures remain, which matches the width list
    // of one 100 and six times 25.
    dialog.cbXfersIn->setChecked(false);
    dialog.cbAllOut->setChecked(false);
    dialog.onCopy();

    KvFormWeaver weaver;
    ReportOutput::connectWeaver(weaver, &dialog);
    AnswerRecorder recorder(weaver);
    AnswerRecorder::readAll(weaver);
    QCOMPARE(weaver.getPageCount(), 1);
    const KvFormWeaver::RectInfo title = recorder.areas.at(0);
    QCOMPARE(title.text, u"Envelope Activity - 5/1/25 to 5/31/25"_s);
    QCOMPARE(title.flags, 0x44);
    QCOMPARE(recorder.areas.at(1).columnWidths, (QList<int>{100, 25, 25, 25, 25, 25, 25}));
    QStringList header;
    QStringList row;
    QList<int> flags;
    for (const TableCell& cell : std::as_const(recorder.cells)) {
        // Row 1 of the table holds the titles. All other recorded cells go into one list, which
        // works because a single envelope is selected and unused rows add nothing to it.
        if (cell.row == 1) {
            header.append(cell.text);
            QCOMPARE(cell.flags, 0x44);
        } else {
            row.append(cell.text);
            flags.append(cell.flags);
        }
    }
    // The figures agree with each other: start 0.00 plus all-in 50.00 less expense 1,234.56 is the
    // end, -1,184.56. Positive figures have a space on each side in Start and End, where a
    // negative one has its parentheses.
    QCOMPARE(header, (QStringList{u"Envelope"_s, u"Alloc"_s, u"Expense"_s, u"X-Out"_s, u"All-In"_s,
                                  u"Start"_s, u"End"_s}));
    // Fun's own Start is 0; the end is negative, in parentheses on paper.
    QCOMPARE(row, (QStringList{u"Fun"_s, u"0.00"_s, u"1,234.56"_s, u"0.00"_s, u"50.00"_s,
                               u" 0.00 "_s, u"(1,184.56)"_s}));
    // The name cell has flags of its own; the six figures share one value.
    QCOMPARE(flags, (QList<int>{0x201, 2, 2, 2, 2, 2, 2}));
}

// Today is Wednesday, 14 May 2025. Weeks run from Sunday to Saturday, so this week is 5/11 to
// 5/17. A range "to date" ends today and not at the end of its period.
void TestEnvelopeActivityDialog::rangePresetsFillTheFields_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("this week") << 1 << u"5/11/25"_s << u"5/17/25"_s;
    QTest::newRow("last month") << 6 << u"4/1/25"_s << u"4/30/25"_s;
    QTest::newRow("last quarter") << 9 << u"1/1/25"_s << u"3/31/25"_s;
    QTest::newRow("this year to date") << 11 << u"1/1/25"_s << u"5/14/25"_s;
}

void TestEnvelopeActivityDialog::rangePresetsFillTheFields()
{
    QFETCH(int, index);
    QFETCH(QString, from);
    QFETCH(QString, to);
    EnvelopeActivityDialog& dialog = m_h.open();
    // No row uses index 4, the default, since setting the index a box already has signals no
    // change and would test nothing.
    dialog.cmbRange->setCurrentIndex(index);
    QCOMPARE(dialog.editFrom->text(), from);
    QCOMPARE(dialog.editTo->text(), to);
    // Custom keeps the dates.
    dialog.cmbRange->setCurrentIndex(0);
    QCOMPARE(dialog.editFrom->text(), from);
    QCOMPARE(dialog.editTo->text(), to);
}

// Needs a shown, active window, as the test follows the keyboard focus from one date field to the
// other.
void TestEnvelopeActivityDialog::editingADateSwitchesToCustom()
{
    EnvelopeActivityDialog& dialog = m_h.open();
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.editTo->setFocus();
    QTRY_VERIFY(dialog.editTo->hasFocus());
    dialog.editTo->selectAll();
    // Typed with the year first to show that this form is understood too; the field then rewrites
    // it as 5/9/25.
    QTest::keyClicks(dialog.editTo, u"2025-05-09"_s);
    QTest::keyClick(dialog.editTo, Qt::Key_Return);
    QCOMPARE(dialog.cmbRange->currentIndex(), 0);
    QCOMPARE(dialog.editTo->text(), u"5/9/25"_s);
    // Return also moves the focus on to the other date field. That field finishes no edit of its
    // own here and must keep the preset's 5/1/25.
    QTRY_VERIFY(dialog.editFrom->hasFocus());
    QCOMPARE(dialog.editFrom->text(), u"5/1/25"_s);
}

// What is stored for a preset is the choice, not its dates. Were the dates kept, the second
// opening would still show 5/11/25 to 5/17/25.
void TestEnvelopeActivityDialog::storedPresetIsRecomputedForToday()
{
    {
        EnvelopeActivityDialog& dialog = m_h.open();
        dialog.cmbRange->setCurrentIndex(1); // this week
        dialog.accept();
    }
    // Moves today to another Wednesday before the next opening; its week runs from Sunday, 1 June,
    // to Saturday, 7 June.
    ReportDates::setToday(QDate(2025, 6, 4));
    EnvelopeActivityDialog& dialog = m_h.open();
    QCOMPARE(dialog.cmbRange->currentIndex(), 1);
    QCOMPARE(dialog.editFrom->text(), u"6/1/25"_s);
    QCOMPARE(dialog.editTo->text(), u"6/7/25"_s);
}

void TestEnvelopeActivityDialog::selectionIsInTreeOrder()
{
    EnvelopeActivityDialog& dialog = m_h.open();
    // The names are given out of order on purpose, so the order of the lines cannot come from the
    // order of selection.
    select(dialog.envelopeView,
           m_h.envelopes({u"Unplanned"_s, u"Rent"_s, u"Envelopes"_s, u"Home"_s}));
    dialog.onCopy();
    QCOMPARE(lineNames(), (QStringList{u"Envelopes"_s, u"Home"_s, u"Rent"_s, u"Unplanned"_s}));
}

void TestEnvelopeActivityDialog::selectAllReachesCollapsedEnvelopes()
{
    // The envelope is collapsed in the data before the dialog opens, and the view takes over that
    // state.
    m_h.fixture->window->data.envelopeList.getEnvelopeById(m_h.fixture->envelope.value(u"Home"_s))
        ->collapse();
    EnvelopeActivityDialog& dialog = m_h.open();
    // Confirms that Home really is collapsed in the view. Without this the test could pass with
    // every row visible and prove nothing about hidden ones.
    QVERIFY(!dialog.envelopeView->isExpanded(
        m_h.fixture->envelopeModel->getIndexFromId(m_h.fixture->envelope.value(u"Home"_s))));
    dialog.onSelectAll();
    dialog.onCopy();
    QCOMPARE(lineNames(), (QStringList{u"Envelopes"_s, u"Home"_s, u"Rent"_s, u"Power \"Grid\""_s,
                                       u"Food\tDining"_s, u"Fun"_s, u"Unplanned"_s}));
    dialog.onSelectNone();
    dialog.onCopy();
    QVERIFY(lineNames().isEmpty());
}

void TestEnvelopeActivityDialog::allocationPlanSelection()
{
    EnvelopeActivityDialog& dialog = m_h.open();
    // Starts with two envelopes that the plan does not contain, so a button that merely added to
    // the selection would be noticed.
    select(dialog.envelopeView, m_h.envelopes({u"Unplanned"_s, u"Envelopes"_s}));
    QTest::mouseClick(dialog.btnSelectAllocPlan, Qt::LeftButton);
    dialog.onCopy();
    // The root and Unplanned are outside the plan; the earlier selection is dropped.
    QCOMPARE(lineNames(),
             (QStringList{u"Home"_s, u"Rent"_s, u"Power \"Grid\""_s, u"Food\tDining"_s, u"Fun"_s}));
}

void TestEnvelopeActivityDialog::closeStoresEscapeDoesNot()
{
    // Used for both the rejected and the accepted dialog, so the two differ only in how they are
    // left. Every value differs from the default: range 0 instead of 4, Start off, average 2
    // instead of 0.
    const auto choose = [this](EnvelopeActivityDialog& dialog) {
        select(dialog.envelopeView, m_h.envelopes({u"Rent"_s}));
        // Custom comes before the dates, because choosing a preset fills both fields.
        dialog.cmbRange->setCurrentIndex(0);
        dialog.editFrom->setText(u"2/3/25"_s);
        dialog.editTo->setText(u"3/4/25"_s);
        dialog.cbStart->setChecked(false);
        dialog.cmbAverage->setCurrentIndex(2);
    };
    {
        EnvelopeActivityDialog& dialog = m_h.open();
        choose(dialog);
        dialog.reject();
    }
    {
        // The defaults must be back after reject(); only then are the same choices made again and
        // stored with Close.
        EnvelopeActivityDialog& dialog = m_h.open();
        dialog.onCopy();
        QVERIFY(dialog.report().lines().isEmpty());
        QCOMPARE(dialog.cmbRange->currentIndex(), 4);
        QVERIFY(dialog.cbStart->isChecked());
        QCOMPARE(dialog.cmbAverage->currentIndex(), 0);
        choose(dialog);
        QTest::mouseClick(dialog.btnClose, Qt::LeftButton);
    }
    EnvelopeActivityDialog& dialog = m_h.open();
    dialog.onCopy();
    QCOMPARE(lineNames(), QStringList{u"Rent"_s});
    QCOMPARE(dialog.cmbRange->currentIndex(), 0);
    QCOMPARE(dialog.editFrom->text(), u"2/3/25"_s);
    QCOMPARE(dialog.editTo->text(), u"3/4/25"_s);
    QVERIFY(!dialog.cbStart->isChecked());
    // The End column was left alone, so it must still be on: each column is restored by itself.
    QVERIFY(dialog.cbEnd->isChecked());
    QCOMPARE(dialog.cmbAverage->currentIndex(), 2);
}

void TestEnvelopeActivityDialog::storedDatesKeepTheirCentury_data()
{
    fielddates::addRows();
}

// The stored range goes through the date fields on every opening and back on Close: neither
// that nor a date typed with all four digits of its year may move it by a century.
void TestEnvelopeActivityDialog::storedDatesKeepTheirCentury()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    BrelvoSettings& settings = m_h.fixture->window->data.settings;
    // Reads a date straight from the settings, past the dialog. A missing entry gives an invalid
    // date, which equals none of the expected ones.
    const auto stored = [&settings](const QString& name) {
        return settings
            .getSetting(BrelvoSettingsBin::App, u"EnvelopeActivityDialog."_s + name, QVariant())
            .toDate();
    };
    // Range 0 is custom. With any preset the dialog would work out its own dates and ignore the
    // two stored below.
    settings.setSetting(BrelvoSettingsBin::App, u"EnvelopeActivityDialog.dateRange"_s, 0);
    settings.setSetting(BrelvoSettingsBin::App, u"EnvelopeActivityDialog.dateFrom"_s, date);
    // One day later than the start, so that mixing up the two fields would show.
    settings.setSetting(BrelvoSettingsBin::App, u"EnvelopeActivityDialog.dateTo"_s,
                        date.addDays(1));
    // The second round starts from what the first wrote back. A date that shifts on its way
    // through the field is caught on the first Close, and one that shifts only when stored again
    // on the second.
    for (int opening = 0; opening < 2; ++opening) {
        EnvelopeActivityDialog& dialog = m_h.open();
        QCOMPARE(dialog.cmbRange->currentIndex(), 0);
        for (QLineEdit* field : {dialog.editFrom, dialog.editTo})
            QTest::keyClick(field, Qt::Key_Return); // each field finishes its edit
        QTest::mouseClick(dialog.btnClose, Qt::LeftButton);
        QCOMPARE(stored(u"dateFrom"_s), date);
        QCOMPARE(stored(u"dateTo"_s), date.addDays(1));
    }

    EnvelopeActivityDialog& dialog = m_h.open();
    // Now the dates are typed instead of loaded. Both fields get the same day, a week before the
    // stored start, so the old values cannot satisfy the checks.
    for (QLineEdit* field : {dialog.editFrom, dialog.editTo}) {
        field->selectAll();
        QTest::keyClicks(field, fielddates::typed(date.addDays(-7)));
        QTest::keyClick(field, Qt::Key_Return);
    }
    QTest::mouseClick(dialog.btnClose, Qt::LeftButton);
    QCOMPARE(stored(u"dateFrom"_s), date.addDays(-7));
    QCOMPARE(stored(u"dateTo"_s), date.addDays(-7));
}

void TestEnvelopeActivityDialog::selectionIsKeptPerDataFile()
{
    {
        EnvelopeActivityDialog& dialog = m_h.open();
        select(dialog.envelopeView, m_h.envelopes({u"Fun"_s}));
        dialog.cmbAverage->setCurrentIndex(3);
        dialog.accept();
    }
    // Clears what belongs to the data file. The envelope selection goes with it, while the average
    // setting is kept for the application and stays at 3.
    m_h.fixture->window->data.settings.clearDataSettings();
    EnvelopeActivityDialog& dialog = m_h.open();
    dialog.onCopy();
    QVERIFY(dialog.report().lines().isEmpty());
    QCOMPARE(dialog.cmbAverage->currentIndex(), 3);
}

QTEST_MAIN(TestEnvelopeActivityDialog)
#include "tst_envelopeactivitydialog.moc"
