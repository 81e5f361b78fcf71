#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>

#include <memory>

class QCompleter;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

// A line edit with an optional completion list. It can hold its text to the entries of the
// list (limit to list), opens the list on focus-in or on a double-click when asked to, opens
// it with the Down key, and keeps a key press that reaches it while it is still hidden (an
// in-place editor opened by typing) until it is shown, so the key that opened the editor is
// typed into it.
class KvLineEdit final : public QLineEdit
{
    Q_OBJECT

public:
    // No completer; limit off, focus pop-up off, mouse pop-up on.
    explicit KvLineEdit(QWidget* parent = nullptr);
    // Uses `completer` (see QLineEdit::setCompleter for ownership); its activation sends
    // onCompleterSelected(). Limit from `limit`, focus pop-up off, mouse pop-up on.
    KvLineEdit(QCompleter* completer, bool limit, QWidget* parent = nullptr);
    // A completer of our own over `list` (see setList); limit from `limit`, focus pop-up off,
    // mouse pop-up on.
    KvLineEdit(const QList<QString>& list, bool sorted, bool limit, QWidget* parent = nullptr);
    ~KvLineEdit() override;

    // Gives the completer a new model holding `list`. Without a KvCompleter, first makes one
    // (a child of the field), which offers the entries that begin with the typed text, letter
    // case ignored. With `sorted` the entries are sorted in KvCompleter::compare's order
    // (case-insensitively, texts equal but for case in their exact order) and the completer
    // is told so, which lets it find entries by binary search; without, they keep the list's
    // order. A model the completer owned before is deleted.
    void setList(const QList<QString>& list, bool sorted);

    void setLimit(bool limit) { m_limit = limit; }
    void setFocusPopUp(bool popUp) { m_focusPopUp = popUp; }
    void setMousePopUp(bool popUp) { m_mousePopUp = popUp; }

    // The first row of the completer's model whose display text (column 0) equals `text`
    // exactly, case included; -1 when none does or there is no completer.
    int indexOf(const QString& text) const;
    // Makes `row` of the completer's pop-up current and selected, and the completer's current
    // row; -1 clears the pop-up's current row.
    void selectCompleterIndex(int row);

    void setVisible(bool visible) override;

signals:
    // The user activated an entry of the completion pop-up.
    void onCompleterSelected();

public slots:
    // The limit-to-list rule, run on every text change: with a completer and limit on, a text
    // that is not an entry becomes the first entry beginning with the text before the cursor
    // (case-insensitively), shortened from its end until some entry begins with it; the
    // cursor stays after that prefix. So a typed character that no entry continues is undone.
    // With an empty list the text stays unchanged.
    void onChanged(const QString& text);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void connectCompleter(QCompleter* completer);
    // Opens the pop-up with the current text's entry highlighted.
    void popUp();

    bool m_limit = false;
    bool m_inChange = false; // true while onChanged rewrites the text
    bool m_focusPopUp = false;
    bool m_mousePopUp = true;
    std::unique_ptr<QKeyEvent> m_pendingKey; // a key press received while hidden
};
