#pragma once

#include "brelvotreeview.h"

#include <QList>
#include <QString>

#include <memory>

class BrelvoTreeModel;
class QMenu;

// What the account and envelope list views do alike: the fixed behaviour of a list panel's
// tree (internal-move drag and drop, renaming by a click on the selected name, whole-row
// extended selection, no horizontal scroll bar), the column widths kept as weights in the
// application settings under "<area>.<name>", and the reset that re-applies the stored
// expanded state. Column 0 always fills what the shown money columns leave, so the weights keep
// their proportions when the panel changes size; dragging a column's edge scales its weight
// by the real ratio of the new width to the old one.
class BrelvoListView : public BrelvoTreeView
{
    Q_OBJECT
public:
    // The distinct node ids of the selected indexes in order of first appearance.
    QList<int> selectedIds() const;

    // Read and write the settings of the view (bin 0: the same for every data file).
    virtual void getSettings();
    virtual void setSettings();
    // Sets the column widths from the weights and the viewport's width, and shows or hides
    // the columns by the display switches.
    virtual void resetColumns() = 0;
    // The context menu for the present current index and selection; null without a current
    // index.
    virtual std::unique_ptr<QMenu> createContextMenu() = 0;

    bool displayBalance = true;
    bool displayRecBalance = false;
    double colWidthLabel = 600;
    double colWidthMoney = 250;
    bool alternateColors = false;

public slots:
    // Follows the header: scales the weight of the resized column (name or money; others none)
    // by newSize / oldSize when a money column is shown, then lays the columns out again and
    // writes the settings. Ignored for a size of 0 and while resetColumns runs.
    void sectionResized(int logicalIndex, int oldSize, int newSize);
    // The settings dialog was accepted: read the settings again and lay the columns out.
    void updateSettings();
    // Runs on every model reset: the base reset, then the stored expanded state, then an
    // unsorted header (which asks the model to sort by column -1: nothing moves).
    void reset() override;
    // Sort the children of each selected node by the current index's column: the root its
    // whole tree, any other node only its own children.
    void doSortAscending();
    void doSortDescending();

protected:
    // area: the settings area, the derived view's class name.
    BrelvoListView(const QString& area, QWidget* parent);

    // The derived constructor calls this once its own members are in place: reads the
    // settings, lays out the columns and connects the header and MainWindowBase::updateSettings.
    void setUp();

    // The view's model as a tree model.
    BrelvoTreeModel* treeModel() const;
    // Whether a column is a money column (its width follows colWidthMoney).
    virtual bool isMoneyColumn(int column) const = 0;
    // The settings key of a name in the view's area.
    QString key(const char* name) const;
    // The viewport's width in pixels and the width of one money column for it, from the
    // weights of the shown columns.
    int viewportWidth() const;
    double moneyWidth(int width) const;
    // The selected ids; with nothing selected the root becomes current first (the insert
    // commands' rule).
    QList<int> selectedIdsOrRoot();

    // Runs the menu of createContextMenu at the event's position; the event counts as handled
    // with or without a menu.
    void contextMenuEvent(QContextMenuEvent* event) override;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool resizing = false; // resetColumns is setting the widths

private:
    void sortSelected(Qt::SortOrder order);

    QString m_area;
};
