#include "envelopelistwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EnvelopeListView::EnvelopeListView(QWidget* parent)
    : QWidget(parent)
{
}

void EnvelopeListView::doIdleAction() {}

EnvelopeListWidget::EnvelopeListWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("envelopeListWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(tr("Envelopes"), this));
    view = new EnvelopeListView(this);
    layout->addWidget(view, 1);
    auto* help = new QPushButton(tr("Help"), this);
    layout->addWidget(help, 0, Qt::AlignRight);
    connect(help, &QPushButton::clicked, this, &EnvelopeListWidget::helpRequested);
}
