#pragma once

#include "ui_xviewconfigdialog.h"

#include <QDialog>

class QLineEdit;
struct XViewConfigData;

// The view filter of a register: one group of choices per criterion (date, amount, code,
// clearing state, payee, memo, transaction type or the other side's envelope or account,
// import state), shown from the register's filter record and written back into it when
// accepted; Cancel leaves the record as it was. Entering a value selects its criterion.
// Nothing is checked: a range whose start lies after its end, an empty text or an invalid
// expression are stored as they are. The quick filter is neither shown nor changed. Dates are
// shown and read back as KvDateTools::fieldText and fieldDate do; amounts are shown with
// thousands separators and read as KvDecimal reads typed money. Reaches the trees through
// MainWindowBase::mainWindow.
class XViewConfigDialog final : public QDialog, public Ui_XViewConfigDialog
{
    Q_OBJECT
public:
    XViewConfigDialog(XViewConfigData& data, QWidget* parent = nullptr);
    ~XViewConfigDialog() override;

    // Writes every control into the record, then accepts.
    void accept() override;

public slots:
    void onHelpRequested();
    // A calendar below the date field; the day picked there is written into the field.
    void onPopUpDay();
    void onPopUpDateFrom();
    void onPopUpDateTo();

private:
    void popUp(QLineEdit* field);
    bool isAccountRegister() const;

    XViewConfigData& m_data; // not owned: the register's record
};
