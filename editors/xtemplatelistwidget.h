#pragma once

#include "ui_xtemplatelistwidget.h"

#include <QWidget>

class XTemplateListModel;
class XTemplateListView;

// The template list panel of the main window's list area: a row of buttons (add, delete,
// edit, clone, create a transaction, the Allocation Plan, help) over the list of templates.
// The help button opens the help page "Templates" through MainWindowBase::onTemplateHelp.
class XTemplateListWidget final : public QWidget, public Ui::XTemplateListWidget
{
    Q_OBJECT

public:
    explicit XTemplateListWidget(QWidget* parent = nullptr);

    XTemplateListModel* model = nullptr; // child of the panel
    XTemplateListView* view = nullptr;   // child of the panel
};
