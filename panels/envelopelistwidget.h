#pragma once

#include "ui_envelopelistwidget.h"

#include <QWidget>

class EnvelopeListModel;
class EnvelopeListView;

// The envelope panel of the list area: a row of tool buttons (add, delete, zero out, print,
// settings, help) above the envelope tree view, and the owner of the program's one envelope
// tree model. The settings and help buttons reach MainWindowBase::mainWindow.
class EnvelopeListWidget final : public QWidget, public Ui_EnvelopeListWidget
{
    Q_OBJECT
public:
    explicit EnvelopeListWidget(QWidget* parent = nullptr);

    EnvelopeListView* view = nullptr;   // child of the panel
    EnvelopeListModel* model = nullptr; // child of the panel
};
