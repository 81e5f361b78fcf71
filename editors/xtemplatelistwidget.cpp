/*
 * Joins the template model, its view and the panel's buttons: clicks go straight to the view's
 * commands, except help, which goes to the main window.
 */
#include "xtemplatelistwidget.h"

#include "mainwindowbase.h"
#include "xtemplatelistmodel.h"
#include "xtemplatelistview.h"

XTemplateListWidget::XTemplateListWidget(QWidget* parent)
    : QWidget(parent)
{
    // Must run first: it creates the layout and the buttons used below.
    setupUi(this);
    model = new XTemplateListModel(this);
    view = new XTemplateListView(model, this);
    templateListLayout->addWidget(view);
    connect(buttonAddTemplate, &QToolButton::clicked, view, &XTemplateListView::onAddItem);
    connect(buttonDelTemplate, &QToolButton::clicked, view, &XTemplateListView::onDelItem);
    connect(buttonEditTemplate, &QToolButton::clicked, view, &XTemplateListView::onEditItem);
    connect(buttonCloneTemplate, &QToolButton::clicked, view, &XTemplateListView::onCloneItem);
    connect(buttonCreateXItem, &QToolButton::clicked, view, &XTemplateListView::onCreateXItem);
    connect(buttonEditAPlan, &QToolButton::clicked, view, &XTemplateListView::onEditAPlan);
    // mainWindow is read here, so it must be set before the panel is made.
    connect(buttonTemplateHelp, &QToolButton::clicked, MainWindowBase::mainWindow,
            &MainWindowBase::onTemplateHelp);
}
