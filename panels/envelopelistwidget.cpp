/*
 * Builds the envelope panel, joins its tree view to the model and connects the tool buttons to the
 * view's commands or to the main window.
 */
#include "envelopelistwidget.h"

#include "envelopelistmodel.h"
#include "envelopelistview.h"
#include "mainwindowbase.h"

EnvelopeListWidget::EnvelopeListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    setObjectName(QStringLiteral("envelopeListWidget"));
    view = new EnvelopeListView(this);
    model = new EnvelopeListModel(this);
    envelopeListLayout->addWidget(view);
    view->setModel(model);
    view->printButton = buttonEnvPrintMenu;
    // The stored expanded state is applied before tracking starts, so that restoring it does not
    // count as a change by the user.
    model->syncExpandCollapse(view);
    model->trackExpandCollapse(view);

    // The main window must exist before the panel is built, as it is the receiver of the
    // connections below.
    MainWindowBase* window = MainWindowBase::mainWindow;
    connect(buttonEnvHelp, &QToolButton::clicked, window, &MainWindowBase::onEnvHelp);
    connect(buttonEnvConfig, &QToolButton::clicked, window, [window]() { window->settings(2); });
    connect(buttonAddEnvelope, &QToolButton::clicked, view, &EnvelopeListView::onInsertEnvelope);
    connect(buttonDelEnvelope, &QToolButton::clicked, view, &EnvelopeListView::onDeleteEnvelope);
    connect(buttonEnvPrintMenu, &QToolButton::clicked, view, &EnvelopeListView::onPrint);
    connect(buttonZeroEnvelopes, &QToolButton::clicked, view, &EnvelopeListView::onZeroEnvelopes);
}
