#pragma once

#include <QTabWidget>

// The preset filter of a register: 0 all transactions (or, for a register already open, keep
// its filter), 2 to 5 the uncleared and pending filters, 6 freshly imported transactions.
using XViewFilterMode = int;

// The tab widget on the right of the main window that holds the open registers: one tab per
// account register (XAccountView) and one per envelope register (XEnvelopeView), as long as
// tabs are opened through this class; an account and an envelope of the same id are told apart
// by the kind of their page. The tab view owns the pages and deletes a page when its tab closes.
// With no tab open it shows its background picture.
class MainTabView final : public QTabWidget
{
    Q_OBJECT
public:
    explicit MainTabView(QWidget* parent = nullptr);

    // Opens the register of an account, or brings up the open one (applying mode unless it is
    // 0), and gives its table the focus. -1 asks for the account first ("Please Select an
    // Account."); a cancelled choice opens nothing.
    void openAccountView(int accountId, XViewFilterMode mode);
    // The same for an envelope ("Please Select an Envelope.").
    void openEnvelopeView(int envelopeId, XViewFilterMode mode);
    // Closes every tab and deletes its page; run before the document is cleared or reloaded.
    void closeAll();

    // The title of a register's tab: a name of 9 characters or fewer padded with blanks to
    // exactly 10, a longer one unchanged.
    static QString tabTitle(const QString& name);

public slots:
    // Closes one tab, deletes its page and gives the focus to the page now at that index (the
    // last page when the closed tab was the last one).
    void onCloseTab(int index);
    // Gives the focus to the page of the clicked tab.
    void onTabBarClicked(int index);
    // The View menu's ledger commands: openAccountView(-1, 0) and openEnvelopeView(-1, 0).
    void doOpenAccountView();
    void doOpenEnvelopeView();

protected:
    // The background colour and picture, scaled to the widget's width.
    void paintEvent(QPaintEvent* event) override;
    // Escape with any modifiers, and Ctrl+F4 or Ctrl+W with exactly Control, close the current
    // tab; every other key goes to QTabWidget.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Brings up the open page of kind Page for id, or makes one; makePage makes it.
    template <class Page, class Make>
    void openView(int id, XViewFilterMode mode, Make makePage);
    void addPage(QWidget* page, const QIcon& icon, const QString& name, QWidget* focus);
};
