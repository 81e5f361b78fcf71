#pragma once

#include "kvformweaver.h"
#include "xdata.h"
#include "xsearchreplace.h"
#include "xtemplate.h"

#include <QList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QMenu;
class XModel;
class XTableView;

// Makes the in-place editors of a register: completing name fields for the account and
// envelope columns (and the details column of a simple transaction), the payee field with the
// payee completer, a plain field for everything else.
class XTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit XTableDelegate(XTableView* table);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    XTableView* m_table; // not owned: the table owns the delegate
};

// The table of one register over its XModel: columns and widths from the application settings,
// the selection kept by transaction id, keys, double-clicks and a context menu for the
// register's commands, the transaction dialog for new and existing transactions, deletion,
// the cleared status, and auto-fill from an earlier payee. Boxes go through the Prompter.
// Reaches the document through MainWindowBase::mainWindow. GUI thread only.
class XTableView final : public QTableView
{
    Q_OBJECT

public:
    // Runs the transaction dialog modally for transaction xid (-1 a new one) filled from tmpl,
    // attached to the table, the cursor in field's column. The dialog lives in a layer above
    // the register; the program installs the runner at start-up, a test its own.
    using ItemDialogRunner =
        std::function<void(int xid, const XTemplate& tmpl, XTableView& table, XDataField field)>;
    // Replaces the runner; returns the previous one. Without a runner editXItem opens nothing.
    static ItemDialogRunner setItemDialogRunner(ItemDialogRunner runner);

    explicit XTableView(XModel* model, QWidget* parent = nullptr);
    ~XTableView() override;

    XModel* xModel() const { return m_xModel; }

    // The first selected cell, its row (-1), its column's field (Code when none) and its
    // transaction's xid (-1 when none).
    QModelIndex getSelectedIndex() const;
    int getSelectedRow() const;
    XDataField getSelectedField() const;
    int getSelectedItem() const;
    // Makes the cell of the transaction in the field's column current and scrolls to it;
    // nothing when the transaction is not listed. A field not among the columns means column 0.
    void selectItem(int xid, XDataField field, ScrollHint hint = EnsureVisible);
    // The first or last listed transaction; nothing in an empty register.
    void selectFirst(XDataField field);
    void selectLast(XDataField field);

    // The display flags and width weights from the application settings, and the weights back.
    void getSettings();
    void setSettings();
    // Lays the displayed columns out over the viewport's width in proportion to their weights;
    // the payee column takes what the others leave.
    void resetColumns();

    // The entries of the context menu for the present selection, each carrying its number.
    void fillContextMenu(QMenu& menu);

    // Display flags, by column (0 to 12), and width weights, as read by getSettings.
    bool isDisplayed(int column) const;
    double weightOf(int column) const;

public slots:
    void onBeforeSort();
    void onAfterSort();
    // Runs the transaction dialog on transaction xid (-1 a new one of the given type), the
    // cursor in the field's column.
    void editXItem(int xid = -1, XDataField field = XDataField::Code,
                   XTemplateType type = XTemplateType::Simple);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Deletes the selected transaction after the "Confirm Delete" question.
    void deleteXItem();
    // Toggles the register side's cleared status of the selected transaction: uncleared
    // becomes pending, pending or cleared becomes uncleared.
    void toggleCleared();
    void sectionResized(int column, int oldSize, int newSize);
    void setSortIndicator(int column, Qt::SortOrder order);
    // Reads the settings again and lays the columns out.
    void updateSettings();
    // Search and replace over the listed transactions with the register's own choices, which
    // the dialog shows again next time; then how many changed.
    void onSearchReplace();
    // Rebuilds the rows, keeping the selected transaction and field.
    void onRefresh();
    // Opens the web search of the selected transaction's payee in the browser (the engine and
    // its address from the settings); nothing without a selected transaction or a usable
    // address.
    void onSearchWWW();
    // The register listing's answers to a form weaver: the letter form, the register's name as
    // the title, the shown columns as printed columns (collected into printFields each time
    // the table area is asked for), 64 transactions a page and the page footer.
    void getDocInfo(KvFormWeaver::DocInfo& info);
    void getPageInfo(KvFormWeaver::PageInfo& info);
    void getRectInfo(KvFormWeaver::RectInfo& info);
    void getTableRectInfo(KvFormWeaver::RectInfo& info);
    // The table area: printFields collected anew, the columns weighted as on screen.
    void getTableInfo(KvFormWeaver::RectInfo& info);
    // A completing name editor picked an entry: the keyboard focus back to the table.
    void onCompleterSelected();
    // The payee editor picked an earlier transaction: auto-fill the selected one from it.
    void onXCompleterSelected(int xid);
    // The print menu's entries: 1 print, 2 preview, 3 export, 4 copy; other numbers nothing.
    void doPrintAction(QAction* action);
    // Runs the context menu entry of that number (1 delete, 2 toggle cleared, 3 to 6 a new
    // simple, transfer, account split or envelope split transaction).
    void doContextMenu(QAction* action);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Runs the print menu's entries below.
    friend class ReportOutput;

    // The listing on the letter form through a weaver, in portrait; the CSV file
    // ("XTableView.ExportFileName", "/ledger.csv"); the clipboard.
    void reportPrint();
    void reportPreview();
    void reportExport();
    void reportCopy();
    // The column of a field among the model's 14 entries; 0 when absent.
    static int columnOf(XDataField field);
    QString settingsPrefix() const;
    bool isAccountRegister() const;
    // Makes the cell current and selected.
    void makeCurrent(const QModelIndex& index);
    // The selected row's cell in the field's column made current again; nothing without one.
    void reselect(XDataField field);

    bool m_resizing = false;
    XModel* m_xModel; // not owned: a sibling under the register page
    int m_savedXid = -1;
    XDataField m_savedField = XDataField::None;
    XSearchReplaceData m_searchData;
    QList<XDataField> m_printFields;

    bool m_display[13] = {};
    // Weights by kind: code, date, payee, memo, type, label (account and envelope), clear (both
    // statuses), money (payment, deposit, balance), details.
    enum Weight
    {
        WCode,
        WDate,
        WPyto,
        WMemo,
        WType,
        WLabel,
        WClear,
        WMoney,
        WDetails,
        WeightCount
    };
    double m_weight[WeightCount] = {};
    static Weight weightKind(int column);
};
