#pragma once

// The register tests' window and budget with one register (an XViewConfig, its XModel and
// XTableView, oldest transaction first) from which the editors are opened, and scripted
// answers for every box and dialog.

#include "registerfixture.h"
#include "xmodel.h"
#include "xtableview.h"
#include "xtemplatemultmodel.h"
#include "xtemplatemultview.h"
#include "xviewconfig.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <memory>

struct EditorFixture : RegisterFixture
{
    ScriptedPrompter prompter;
    std::unique_ptr<XViewConfig> config;
    std::unique_ptr<QWidget> host;
    XModel* model = nullptr;
    XTableView* table = nullptr;

    EditorFixture() { setApp(QStringLiteral("XModel.sortXTableAsc"), true); }

    // Opens the register of an account (or an envelope), replacing the one before.
    void openRegister(XViewMode kind, int id)
    {
        table = nullptr;
        model = nullptr;
        host.reset();
        config = std::make_unique<XViewConfig>(kind, id, 0);
        host = std::make_unique<QWidget>();
        host->resize(900, 500);
        model = new XModel(*config, host.get());
        table = new XTableView(model, host.get());
        table->resize(880, 480);
        model->invalidate(true);
    }

    // The xid listed at a row of the register.
    int rowXid(int row) const { return model->getXid(row); }
    // The register row of an xid; -1 when it is not listed.
    int rowOf(int xid) const
    {
        const auto [found, row] = model->getXIndex().indexOf(xid);
        return found ? row : -1;
    }
    int selectedRow() const { return rowOf(table->getSelectedItem()); }

    // Opens the cell editor of a split line as a user does, with a double click, and types
    // text into it; the editor stays open. Null when no editor opened. The table must be
    // shown in an active window.
    static QLineEdit* typeIntoCell(XTemplateMultView* view, int row, int column,
                                   const QString& text)
    {
        const QModelIndex cell = view->multModel()->index(row, column);
        // The events of a real double click: a click, then a press followed by the double
        // click and the release.
        const QPoint at = view->visualRect(cell).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }
};
