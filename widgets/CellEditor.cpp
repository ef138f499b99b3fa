#include "widgets/CellEditor.h"

#include "widgets/LookupHistory.h"

#include <QKeyEvent>

CellEditor::CellEditor(LookupHistory *history, bool autoComplete, QWidget *parent)
    : QLineEdit(parent), m_history(history), m_autoComplete(autoComplete)
{
    setFrame(false);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_loading)
            Q_EMIT editTextChanged(text);
    });
}

void CellEditor::load(const QString &text)
{
    if (text == this->text())
        return;
    m_loading = true;
    setText(text);
    m_loading = false;
}

bool CellEditor::isUndoKey(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    return (modifiers == Qt::ControlModifier && (key == Qt::Key_Z || key == Qt::Key_Y)) ||
           (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_Z) ||
           event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

bool CellEditor::event(QEvent *event)
{
    // A line edit takes these keys for itself; here they go on to the window's commands, which
    // undo whole cell edits and row changes.
    if (event->type() == QEvent::ShortcutOverride && isUndoKey(static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return false;
    }
    return QLineEdit::event(event);
}

void CellEditor::keyPressEvent(QKeyEvent *event)
{
    if (isUndoKey(event)) {
        event->ignore();
        return;
    }
    const QString typed = event->text();
    if (m_asciiDigits && typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() > 0x7F) {
        const QString ascii(QChar(u'0' + typed.at(0).digitValue()));
        QKeyEvent asciiEvent(event->type(), Qt::Key_0 + typed.at(0).digitValue(), event->modifiers(), ascii,
                             event->isAutoRepeat(), ushort(event->count()));
        keyPressEvent(&asciiEvent);
        event->setAccepted(asciiEvent.isAccepted());
        return;
    }
    QLineEdit::keyPressEvent(event);
    // Completion follows keys that type something; Backspace and Delete must be able to
    // remove a proposal without it coming straight back.
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        return;
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return;
    if (m_autoComplete && !hasSelectedText())
        completeFromHistory();
}

void CellEditor::completeFromHistory()
{
    const QString typed = text().left(cursorPosition());
    const QString entry = m_history->match(typed);
    if (entry.isEmpty())
        return;
    const QString rest = entry.mid(typed.size());
    setText(typed + rest);
    // Selected from the end back to the caret, so typing on replaces the proposal.
    setSelection(typed.size() + rest.size(), -rest.size());
}
