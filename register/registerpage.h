#pragma once

#include "maintabview.h"
#include "mainwindowbase.h"

#include <QFont>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

// What the account and envelope register pages share for now.
namespace RegisterPage {

// Lays out the page: the name label above the register table; the table is the page's focus
// proxy.
inline void build(QWidget* page, QLabel*& label, QTableView*& table, const QString& labelName)
{
    auto* layout = new QVBoxLayout(page);
    label = new QLabel(page);
    label->setObjectName(labelName);
    // Names come from the data file: plain text only.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(14);
    font.setBold(true);
    label->setFont(font);
    layout->addWidget(label);
    table = new QTableView(page);
    table->setObjectName(QStringLiteral("table"));
    layout->addWidget(table, 1);
    page->setFocusProxy(table);
}

// Applies a preset filter mode: 0 all, 2 to 6 a preset that also focuses the table; any other
// value changes nothing.
inline void applyFilterMode(XViewFilterMode mode, XViewFilterMode& stored, QTableView* table)
{
    if (mode != 0 && (mode < 2 || mode > 6))
        return;
    stored = mode;
    if (mode != 0)
        table->setFocus(Qt::OtherFocusReason);
}

// Re-titles the page's tab in the main window's tab view as a new tab is titled, and sets the
// name label; the tab icon too when one is given.
inline void retitle(QWidget* page, QLabel* label, const QString& name, const QIcon* icon)
{
    label->setText(name);
    MainTabView* tabs = MainWindowBase::mainWindow ? MainWindowBase::mainWindow->tabView : nullptr;
    const int index = tabs ? tabs->indexOf(page) : -1;
    if (index < 0)
        return;
    tabs->setTabText(index, MainTabView::tabTitle(name));
    if (icon)
        tabs->setTabIcon(index, *icon);
}

// Closes the page whose account or envelope is being deleted: its tab goes at once, the page
// itself once control is back in the event loop (the tree is still sending the deletion).
inline void closeForDeletion(QWidget* page)
{
    if (MainTabView* tabs =
            MainWindowBase::mainWindow ? MainWindowBase::mainWindow->tabView : nullptr) {
        const int index = tabs->indexOf(page);
        if (index >= 0)
            tabs->removeTab(index);
    }
    page->hide();
    page->deleteLater();
}

} // namespace RegisterPage
