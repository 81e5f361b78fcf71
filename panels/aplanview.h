#pragma once

#include "kvtableview.h"

class APlanModel;
class QMouseEvent;

// The editable grid of the Allocation Plan. Columns share the width by class: the nine amount
// columns one weight, the Envelope column what they leave; a dragged border changes its class's
// weight, kept in the application settings ("APlanView::EnvelopeWidth", "APlanView::AmountWidth")
// when the view goes. Every view opens sorted by envelope name, ascending. A key press or a
// double click opens a plain line editor on a cell the model lets edit; Tab and Backtab in an
// editor commit it and move to the next cell without opening an editor there. White rows
// alternate with light blue. Reaches its settings through MainWindowBase::mainWindow.
class APlanView final : public KvTableView
{
    Q_OBJECT

public:
    // model is not owned and must outlive the view.
    explicit APlanView(APlanModel* model, QWidget* parent = nullptr);
    // Writes the weights.
    ~APlanView() override;

    // Reads the weights of the Envelope and the amount classes from the application settings
    // (defaults 100 and 50); the hidden Order class weighs 10.
    void getBrelvoSettings();
    // Writes the weights of the Envelope and the amount classes.
    void setBrelvoSettings();

    // The model shown.
    APlanModel* planModel() const { return m_model; }

protected:
    // The item view's own handling, then the editor on the first selected cell. (Tab and
    // Backtab in an editor move on without opening the next editor, as in every table of the
    // base.)
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    APlanModel* m_model; // not owned
};
