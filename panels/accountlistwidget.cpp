#include "accountlistwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AccountListWidget::AccountListWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accountListWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Accounts"), this));
    layout->addStretch(1);
    auto* help = new QPushButton(tr("Help"), this);
    layout->addWidget(help, 0, Qt::AlignRight);
    connect(help, &QPushButton::clicked, this, &AccountListWidget::helpRequested);
}
