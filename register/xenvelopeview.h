#pragma once

#include "envelope.h"
#include "maintabview.h"

#include <QWidget>

class QLabel;
class QTableView;

// The register page of one envelope in the tab view. For now it shows the envelope's name
// above an empty register table; a rename re-titles its tab (name padded to 10 characters), and
// the deletion of its envelope closes and deletes the page.
class XEnvelopeView final : public QWidget
{
    Q_OBJECT
public:
    XEnvelopeView(int envelopeId, XViewFilterMode mode, QWidget* parent = nullptr);

    int getId() const { return m_id; }
    void setFilterMode(XViewFilterMode mode);
    XViewFilterMode filterMode() const { return m_mode; }

    QTableView* table = nullptr;         // the register table, child of the page
    QLabel* labelEnvelopeName = nullptr; // child of the page

public slots:
    void envelopeChanged(qint32 id, EnvelopeChange change);
    void envelopeDeleted(qint32 id, qint32 heirId);

private:
    int m_id;
    XViewFilterMode m_mode = 0;
};
