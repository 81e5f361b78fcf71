#pragma once

#include "kvdecimal.h"
#include "xtemplate.h"

#include <QStyledItemDelegate>
#include <QTableView>

class XTemplateMultModel;

// The in-place editors of the split-line table: the target column a completing name field
// limited to the envelope names (account names for a transfer line of an account split),
// sorted as "AppSettings.sortAutocompletes" says; every other column a plain field.
class XTemplateMultDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit XTemplateMultDelegate(QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

// The table of a split's lines in the transaction and template dialogs, over its
// XTemplateMultModel: it adds and deletes lines, keeps the description column taking what the
// target and money columns leave, and remembers the column weights in the application
// settings ("XTemplateMultViewAct." or "XTemplateMultViewEnv." with "colWidthType",
// "colWidthDesc", "colWidthLabel" and "colWidthMoney"). The kind column is hidden. Editing
// starts on a double click or any key; Tab and Backtab in an editor move to the next cell
// without opening it. GUI thread only.
class XTemplateMultView final : public QTableView
{
    Q_OBJECT

public:
    // model is not owned and must outlive the view.
    XTemplateMultView(XTemplateMultModel* model, XTemplateType type, QWidget* parent = nullptr);

    XTemplateMultModel* multModel() const { return m_model; }

    // Appends an account transfer line on the first account of the tree (nothing in a
    // document without accounts), or an envelope line on the root envelope (ActMultKid in an
    // account split, EnvMultKidXfer in an envelope split), whose amount is total less the sum
    // of the lines already there; its description cell becomes current and the view takes the
    // focus. The new line stays last until the next sort.
    void addActItem(KvDecimal total);
    void addEnvItem(KvDecimal total);

    // Hands the text of a cell editor still open to the model and closes the editor, as
    // leaving the cell would; nothing when no editor is open. Buttons and shortcuts that take
    // no focus leave the editor open, so whatever reads or replaces the lines calls this
    // first: adding and deleting a line do, and so does the dialog before it reads them.
    void commitEdit();

    // The weights of the kind, description, target and money columns.
    double weight(int column) const;
    // Lays the columns out over the viewport: target and money columns by their weights, the
    // description the rest.
    void resetColumns();

public slots:
    // Deletes the selected line; the cell of the same row (or the row before, for the last
    // line) becomes current. The view takes the focus in every case.
    void onDelMultItem();
    // A user's resize of a column scales that column's weight (the payment and deposit
    // columns share one), lays the columns out again and stores the weights.
    void sectionResized(int logicalIndex, int oldSize, int newSize);

    void reset() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString& search) override;

private:
    void appendLine(XTemplate line, KvDecimal total);
    QString settingsPrefix() const;
    // The weight slot of a column: 0 kind, 1 description, 2 target, 3 money.
    static int weightSlot(int column);

    XTemplateMultModel* m_model; // not owned: the dialog's
    XTemplateType m_type;
    double m_weights[4] = {50, 450, 200, 150};
    bool m_sizing = false;
};
