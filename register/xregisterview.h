#pragma once

#include "kvdecimal.h"
#include "ui_xregisterform.h"
#include "xviewconfig.h"

#include <QString>
#include <QWidget>

class XModel;
class XTableView;

// What an account register page and an envelope register page share: the view configuration,
// the model and the table of the register, the filter buttons, the quick filter box, the
// balance line and the buttons that act on the table. XAccountView and XEnvelopeView add the
// tree they follow. Reaches the document and the tab view through MainWindowBase::mainWindow.
class XRegisterView : public QWidget, public Ui::XRegisterForm
{
    Q_OBJECT

public:
    ~XRegisterView() override;

    // Owned as children of the page.
    XModel* model = nullptr;
    XTableView* table = nullptr;
    // The register's view configuration; the model keeps a reference to it.
    XViewConfig config;

    // The id of the register's account or envelope.
    int getId() const { return config.getId(); }
    // The preset last applied (0 until one is).
    XViewFilterMode filterMode() const { return m_filterMode; }

public slots:
    // The filter presets: all transactions (0), uncleared and pending (2), credits (3),
    // checks (4), non-checks (5), freshly imported (6). Each resets the filter, empties the
    // quick filter box, rewrites the balance line, rebuilds and makes an entry current.
    void onViewAll();
    void onViewConfig();
    void onViewPending();
    void onViewDeposits();
    void onViewChecks();
    void onViewAlpha();
    void onViewImports();
    // The quick filter box was edited: filter by its text; the focus stays in the box.
    void onQuickFilter();
    // Applies a preset; any value other than 0 and 2 to 6 changes nothing.
    void setFilterMode(XViewFilterMode mode);
    // The settings dialog on the register's page.
    void onEditConfig();
    // The print menu under the print button.
    void onPrint();
    void onHelpRequested();

public:
    // Rewrites the balance line: the whole account's (envelope's) balance, or its cleared
    // balance while the filter asks for cleared or uncleared transactions.
    void updateBalance();
    // Empties the quick filter box without running the quick filter.
    void clearQuickFilter();
    // The balance line's text, as shown.
    QString balanceText() const;

protected:
    XRegisterView(XViewMode kind, int id, XViewFilterMode mode, QWidget* parent);

    // The last steps of construction, run by the twins once they are connected to their tree:
    // the first preset and the table as focus proxy.
    void finishConstruction(XViewFilterMode mode);
    // Sets the tab text (padded with blanks to 10 characters) and the name label; the index of
    // the page's tab, or -1 when it is no tab.
    int retitle(const QString& name);
    // Closes the page's tab and deletes the page: its account or envelope is gone.
    void closePage();

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyPreset(XViewFilterMode mode);
    // Makes the first entry current for a descending register and the last one otherwise.
    void selectNewest(XDataField field);
    bool isAccount() const { return config.getMode() == XViewMode::Account; }
    // The balance and cleared balance of the register's node; zero when it left its tree.
    KvDecimal nodeBalance(bool cleared) const;

    XViewFilterMode m_filterMode = 0;
};
