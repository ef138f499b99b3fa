#pragma once

#include <QLineEdit>

class LookupHistory;

// The line edit that stays open over the grid's current cell. It completes typed text from
// the grid's word list and tells real text changes apart from the grid loading a value.
class CellEditor : public QLineEdit
{
    Q_OBJECT
public:
    CellEditor(LookupHistory *history, bool autoComplete, QWidget *parent);

    // Puts a value in without it counting as an edit.
    void load(const QString &text);
    bool isLoading() const { return m_loading; }
    void setAutoComplete(bool on) { m_autoComplete = on; }
    // Digits of other scripts (a Persian keyboard's number row) are typed as ASCII digits.
    void setAsciiDigits(bool on) { m_asciiDigits = on; }
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z: the invoice's undo and redo, not the edit field's own.
    static bool isUndoKey(const QKeyEvent *event);

Q_SIGNALS:
    void editTextChanged(const QString &text);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void completeFromHistory();

    LookupHistory *m_history;
    bool m_autoComplete;
    bool m_loading = false;
    bool m_asciiDigits = false;
};
