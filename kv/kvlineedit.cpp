#include "kvlineedit.h"

#include "kvcompleter.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace {

// The entries of a field's own list, each text with its completion key, folded once here
// rather than at every comparison of every search.
class CompletionList final : public QAbstractListModel
{
public:
    CompletionList(const QList<QString>& texts, bool sorted, QObject* parent)
        : QAbstractListModel(parent)
    {
        m_rows.reserve(std::size_t(texts.size()));
        for (const QString& text : texts)
            m_rows.push_back({text, KvCompleter::key(text)});
        if (sorted) {
            std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) {
                return KvCompleter::compare(a.key, a.text, b.key, b.text) < 0;
            });
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return QVariant();
        const Row& row = m_rows[std::size_t(index.row())];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.text;
        if (role == KvCompleter::KeyRole)
            return row.key;
        return QVariant();
    }

private:
    struct Row
    {
        QString text;
        QString key;
    };
    std::vector<Row> m_rows;
};

} // namespace

KvLineEdit::KvLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &KvLineEdit::onChanged);
}

KvLineEdit::KvLineEdit(QCompleter* completer, bool limit, QWidget* parent)
    : QLineEdit(parent)
    , m_limit(limit)
{
    setCompleter(completer);
    connectCompleter(completer);
    connect(this, &QLineEdit::textChanged, this, &KvLineEdit::onChanged);
}

KvLineEdit::KvLineEdit(const QList<QString>& list, bool sorted, bool limit, QWidget* parent)
    : QLineEdit(parent)
    , m_limit(limit)
{
    setList(list, sorted);
    connect(this, &QLineEdit::textChanged, this, &KvLineEdit::onChanged);
}

KvLineEdit::~KvLineEdit() = default;

void KvLineEdit::connectCompleter(QCompleter* completer)
{
    if (!completer)
        return;
    connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &KvLineEdit::onCompleterSelected);
}

void KvLineEdit::setList(const QList<QString>& list, bool sorted)
{
    auto* comp = qobject_cast<KvCompleter*>(completer());
    if (!comp) {
        // A completer of another kind that the field was given no longer speaks for it.
        if (QCompleter* other = completer())
            disconnect(other, nullptr, this, nullptr);
        comp = new KvCompleter(this);
        setCompleter(comp);
        connectCompleter(comp);
    }
    // A sorted list is searched by binary search in the completer's own order; a list in any
    // other order (a case-sensitive one puts "apple" after "Zebra") would hide entries from it.
    comp->setSortedByKey(sorted);
    // QCompleter::setModel deletes the previous model when the completer was its parent.
    comp->setModel(new CompletionList(list, sorted, comp));
}

int KvLineEdit::indexOf(const QString& text) const
{
    const QCompleter* comp = completer();
    if (!comp || !comp->model())
        return -1;
    const QAbstractItemModel* model = comp->model();
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (model->index(row, 0).data(Qt::DisplayRole).toString() == text)
            return row;
    }
    return -1;
}

void KvLineEdit::selectCompleterIndex(int row)
{
    QCompleter* comp = completer();
    if (!comp)
        return;
    QAbstractItemView* popup = comp->popup();
    const QModelIndex index = popup->model() ? popup->model()->index(row, 0) : QModelIndex();
    popup->setCurrentIndex(index);
    if (index.isValid() && popup->selectionModel())
        popup->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    comp->setCurrentRow(row);
}

void KvLineEdit::onChanged(const QString& text)
{
    QCompleter* comp = completer();
    if (!comp || m_inChange || !m_limit || indexOf(text) != -1)
        return;

    // Setting the text below changes it again; the guard keeps that change from running the
    // rule a second time.
    m_inChange = true;
    const int cursor = cursorPosition();
    QString prefix = cursor < text.size() ? text.left(cursor) : text;
    comp->setCompletionPrefix(prefix);
    while (comp->completionCount() == 0 && !prefix.isEmpty()) {
        prefix.chop(1);
        comp->setCompletionPrefix(prefix);
    }
    // Without any entry (an empty list) there is nothing to hold the text to, and wiping
    // what the user typed would only lose it: the text stays.
    if (comp->completionCount() > 0) {
        setText(comp->currentCompletion());
        setCursorPosition(qMin(prefix.size(), this->text().size()));
    }
    m_inChange = false;
}

void KvLineEdit::popUp()
{
    QCompleter* comp = completer();
    comp->complete();
    selectCompleterIndex(indexOf(text()));
}

void KvLineEdit::setVisible(bool visible)
{
    QLineEdit::setVisible(visible);
    if (visible && m_pendingKey) {
        setFocus(Qt::OtherFocusReason);
        // The event still counts as pending while it is delivered, so keyPressEvent hands it
        // to the normal handling even when a parent keeps the field from being visible yet.
        QCoreApplication::sendEvent(this, m_pendingKey.get());
        m_pendingKey.reset();
    }
}

void KvLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_mousePopUp && completer() && !completer()->popup()->isVisible())
        popUp();
    QLineEdit::mouseDoubleClickEvent(event);
}

void KvLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!isVisible() && !m_pendingKey) {
        m_pendingKey = std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(),
                                                   event->text());
        event->accept();
        return;
    }
    QCompleter* comp = completer();
    if (comp && !comp->popup()->isVisible() && event->key() == Qt::Key_Down) {
        popUp();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void KvLineEdit::focusInEvent(QFocusEvent* event)
{
    if (m_focusPopUp && completer() && !completer()->popup()->isVisible())
        popUp();
    QLineEdit::focusInEvent(event);
}
