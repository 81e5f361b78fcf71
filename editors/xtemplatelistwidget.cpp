#include "xtemplatelistwidget.h"

#include "aplandialog.h"
#include "prompter.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

XTemplateListView::XTemplateListView(QWidget* parent)
    : QWidget(parent)
{
}

void XTemplateListView::setBrelvoSettings() {}

void XTemplateListView::onEditAPlan()
{
    APlanDialog dialog(this);
    Prompter::exec(dialog);
}

XTemplateListWidget::XTemplateListWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("xTemplateListWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Templates"), this));
    view = new XTemplateListView(this);
    layout->addWidget(view, 1);
    auto* help = new QPushButton(tr("Help"), this);
    layout->addWidget(help, 0, Qt::AlignRight);
    connect(help, &QPushButton::clicked, this, &XTemplateListWidget::helpRequested);
}
