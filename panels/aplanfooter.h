#pragma once

#include <QWidget>

class APlanView;
class QPaintEvent;

// The one-line strip under the Allocation Plan grid with the totals of every column ("Total",
// the grand total, each template's total), aligned to the grid's columns. As high as the grid's
// header; repaints when a column is resized, when the model is reset (templates, sorting) and
// after every edit.
class APlanFooter final : public QWidget
{
    Q_OBJECT

public:
    // view is not owned and must outlive the footer.
    explicit APlanFooter(APlanView* view, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    APlanView* m_view; // not owned
};
