/*
 * Builds the page around one register and routes its buttons. Those that change what is listed
 * alter the view configuration, rebuild the model and pick an entry, while add, delete, refresh
 * and the searches go straight to the table. The fixed filters share applyPreset, and
 * setFilterMode admits just the numbers it knows. Page, model and table work on the one config
 * member, so a change to it shows in the list once the model is invalidated.
 */
#include "xregisterview.h"

#include "brelvodata.h"
#include "maintabview.h"
#include "mainwindowbase.h"
#include "xmodel.h"
#include "xtableview.h"

#include <QKeyEvent>
#include <QMenu>

XRegisterView::XRegisterView(XViewMode kind, int id, XViewFilterMode mode, QWidget* parent)
    : QWidget(parent)
    , config(kind, id, mode)
{
    setupUi(this);
    setObjectName(kind == XViewMode::Account ? QStringLiteral("XAccountView")
                                             : QStringLiteral("XEnvelopeView"));
    labelName->setObjectName(kind == XViewMode::Account ? QStringLiteral("labelAccountName")
                                                        : QStringLiteral("labelEnvelopeName"));
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    if (kind == XViewMode::Account) {
        btnPrint->setToolTip(tr("Print or Export Account Ledger"));
        btnConfig->setToolTip(tr("Account Ledger Settings"));
        btnHelp->setToolTip(tr("Account Ledger Help"));
    }

    // The table reads its settings and sort order through the model while it is being constructed,
    // so the model has to exist first.
    model = new XModel(config, this);
    table = new XTableView(model, this);
    tableLayout->addWidget(table);

    connect(btnViewConfig, &QToolButton::clicked, this, &XRegisterView::onViewConfig);
    connect(btnAll, &QToolButton::clicked, this, &XRegisterView::onViewAll);
    connect(btnPending, &QToolButton::clicked, this, &XRegisterView::onViewPending);
    connect(btnDeposits, &QToolButton::clicked, this, &XRegisterView::onViewDeposits);
    connect(btnChecks, &QToolButton::clicked, this, &XRegisterView::onViewChecks);
    connect(btnAlpha, &QToolButton::clicked, this, &XRegisterView::onViewAlpha);
    connect(btnPrint, &QToolButton::clicked, this, &XRegisterView::onPrint);
    connect(btnConfig, &QToolButton::clicked, this, &XRegisterView::onEditConfig);
    connect(btnHelp, &QToolButton::clicked, this, &XRegisterView::onHelpRequested);
    // The lambda drops the button's checked flag and lets editXItem run with its default
    // arguments, which a direct connection could not supply.
    connect(btnAddItem, &QToolButton::clicked, table, [this] { table->editXItem(); });
    connect(btnDelItem, &QToolButton::clicked, table, &XTableView::deleteXItem);
    connect(btnRefresh, &QToolButton::clicked, table, &XTableView::onRefresh);
    connect(btnSearchReplace, &QToolButton::clicked, table, &XTableView::onSearchReplace);
    connect(btnWWW, &QToolButton::clicked, table, &XTableView::onSearchWWW);
    connect(editQuickFilter, &QLineEdit::textEdited, this, &XRegisterView::onQuickFilter);
}

XRegisterView::~XRegisterView() = default;

// A mode such as 1 or 7 gets no preset: m_filterMode stays 0 and neither the balance line nor the
// selection is set here, but the list is still built.
void XRegisterView::finishConstruction(XViewFilterMode mode)
{
    setFilterMode(mode);
    // Opened with a mode that is no preset, the register still lists with the defaults.
    if (mode != 0 && (mode < 2 || mode > 6))
        model->invalidate(true);
    setFocusProxy(table);
}

KvDecimal XRegisterView::nodeBalance(bool cleared) const
{
    const BrelvoData& document = MainWindowBase::mainWindow->data;
    const int id = getId();
    if (isAccount()) {
        // The existence test comes before the lookup, so getAccountById is not asked for an id
        // that has left the list; the envelope branch does the same.
        if (!document.accountList.accountExists(id))
            return KvDecimal();
        const Account* account = document.accountList.getAccountById(id);
        return cleared ? account->getRecBalance() : account->getBalance();
    }
    if (!document.envelopeList.envelopeExists(id))
        return KvDecimal();
    const Envelope* envelope = document.envelopeList.getEnvelopeById(id);
    return cleared ? envelope->getRecBalance() : envelope->getBalance();
}

// The result includes the font markup that updateBalance puts around caption and amount.
QString XRegisterView::balanceText() const
{
    return balanceAmount->text();
}

void XRegisterView::updateBalance()
{
    const bool cleared = config.getSumMode() != XSumMode::All;
    QString caption;
    if (cleared)
        caption = tr("Cleared: ");
    else
        caption = isAccount() ? tr("Account Balance: ") : tr("Envelope Balance: ");
    const KvDecimal amount = nodeBalance(cleared);
    // Zero counts as black; red starts below it. The caption is escaped because the label receives
    // rich text and a translation might contain markup characters.
    const QString colour = amount.count() < 0 ? QStringLiteral("red") : QStringLiteral("black");
    balanceAmount->setText(QStringLiteral("<font color='") + colour + QStringLiteral("'>") +
                           caption.toHtmlEscaped() + amount.toString(1) +
                           QStringLiteral("</font>"));
}

void XRegisterView::clearQuickFilter()
{
    // Blocks the box's signals until the method returns, so nothing connected to it runs while it
    // is emptied.
    const QSignalBlocker blocker(editQuickFilter);
    editQuickFilter->clear();
}

// Only the sort direction counts, not the sorted field: a register sorted ascending by payee ends
// up on its last payee.
void XRegisterView::selectNewest(XDataField field)
{
    if (config.getSortInfo().order == Qt::DescendingOrder)
        table->selectFirst(field);
    else
        table->selectLast(field);
}

// The order matters: the config changes first because updateBalance takes its sum mode from it,
// and the selection comes last because it picks a row of the rebuilt list.
void XRegisterView::applyPreset(XViewFilterMode mode)
{
    m_filterMode = mode;
    config.setFilterMode(mode);
    clearQuickFilter();
    updateBalance();
    model->invalidate(true);
    // Presets 2 to 5 land on the status column of the register's own side, where Ctrl+X in the
    // table toggles an entry and steps to the next.
    const XDataField status = isAccount() ? XDataField::AccountStatus : XDataField::EnvelopeStatus;
    if (mode == 0)
        selectNewest(XDataField::Code);
    else if (mode == 6)
        table->selectLast(XDataField::Code);
    else
        table->selectFirst(status);
    table->setFocus(Qt::OtherFocusReason);
}

void XRegisterView::setFilterMode(XViewFilterMode mode)
{
    if (mode == 0 || (mode >= 2 && mode <= 6))
        applyPreset(mode);
}

void XRegisterView::onViewAll()
{
    applyPreset(0);
}

void XRegisterView::onViewPending()
{
    applyPreset(2);
}

void XRegisterView::onViewDeposits()
{
    applyPreset(3);
}

void XRegisterView::onViewChecks()
{
    applyPreset(4);
}

void XRegisterView::onViewAlpha()
{
    applyPreset(5);
}

void XRegisterView::onViewImports()
{
    applyPreset(6);
}

void XRegisterView::onViewConfig()
{
    // A false answer leaves the page as it is. After a true one m_filterMode and the quick filter
    // box still keep their former values, so filterMode() names the last preset, not the edited
    // filter.
    if (!config.edit(nullptr))
        return;
    updateBalance();
    model->invalidate(true);
    selectNewest(XDataField::Code);
    table->setFocus(Qt::OtherFocusReason);
}

void XRegisterView::onQuickFilter()
{
    config.setQuickFilter(editQuickFilter->text());
    model->invalidate(true);
    selectNewest(XDataField::Code);
}

void XRegisterView::onEditConfig()
{
    MainWindowBase::mainWindow->settings(isAccount() ? 1 : 2);
}

void XRegisterView::onPrint()
{
    // The menu can live on the stack because exec returns only after it has closed. The number
    // stored in each action is what doPrintAction reads back.
    QMenu menu;
    const auto add = [&menu](const QString& text, int number) {
        menu.addAction(text)->setData(number);
    };
    add(tr("Print Ledger"), 1);
    add(tr("Preview Ledger"), 2);
    add(tr("Export Ledger"), 3);
    add(tr("Copy Ledger to Clipboard"), 4);
    connect(&menu, &QMenu::triggered, table, &XTableView::doPrintAction);
    // Opens at the button's lower right pixel: for a button of 24 by 24 that is the point (23,
    // 23), turned into screen coordinates.
    menu.exec(btnPrint->mapToGlobal(QPoint(btnPrint->width() - 1, btnPrint->height() - 1)));
}

void XRegisterView::onHelpRequested()
{
    MainWindowBase::mainWindow->openHelpTopic(isAccount() ? tr("Account_Ledger")
                                                          : tr("Envelope_Ledger"));
}

int XRegisterView::retitle(const QString& name)
{
    labelName->setText(name);
    MainTabView* tabs = MainWindowBase::mainWindow->tabView;
    // No tab view and a page outside the tabs both give -1, so one test guards the tab text.
    const int index = tabs ? tabs->indexOf(this) : -1;
    if (index >= 0)
        tabs->setTabText(index, MainTabView::tabTitle(name));
    return index;
}

// No member may be touched after this call, so a caller has to return at once; the model and the
// table go too, as children of the page.
void XRegisterView::closePage()
{
    // The tab goes with its page.
    delete this;
}

void XRegisterView::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must match exactly, so Ctrl+Shift+Q goes to the base class.
    if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
        editQuickFilter->setFocus(Qt::OtherFocusReason);
        editQuickFilter->selectAll();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void XRegisterView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Equal minimum and maximum pin the frame to the button's height, whatever the layout offers.
    frQuickFilter->setMinimumHeight(btnHelp->height());
    frQuickFilter->setMaximumHeight(btnHelp->height());
}
