#pragma once

#include <optional>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QToolTip>

// An event filter for line edits that take digit keys only. Digits typed in another script
// (a Persian keyboard's number row) go in as the same ASCII digits; other printable keys are
// dropped. Pasted text is not filtered.
//
// A field may also take one decimal separator, hold its digits to a largest value, and say
// in a tip under it why a key was refused; a key dropped without a word looks like a fault.
class DigitKeysOnly : public QObject
{
public:
    using QObject::QObject;

    // One decimal separator, the locale's, besides the digits. The full stop and the Persian
    // decimal separator go in as it, unless the locale groups digits with them.
    void setDecimalPoint(const QLocale &locale)
    {
        m_point = locale.decimalPoint();
        m_group = locale.groupSeparator();
    }
    void setMaximum(quint64 maximum) { m_maximum = maximum; }
    void setRefusalTip(const QString &tip) { m_tip = tip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const QChar c = text.at(0);
        QString typed;
        if (c.isDigit() && c.digitValue() >= 0)
            typed = QString::number(c.digitValue());
        else if (isDecimalPoint(c))
            typed = m_point;
        if (typed.isEmpty() || (edit && !takes(edit, typed))) {
            if (edit && !m_tip.isEmpty())
                QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), m_tip, edit, {}, 4000);
            return true;
        }
        if (typed == text)
            return false;
        if (edit)
            edit->insert(typed);
        return true;
    }

private:
    bool isDecimalPoint(QChar c) const
    {
        if (m_point.isEmpty())
            return false;
        if (QString(c) == m_point)
            return true;
        return (c == QLatin1Char('.') || c == QChar(0x066B)) && QString(c) != m_group;
    }

    // Whether the text with typed put in place of the selection (or at the cursor) is one the
    // field takes.
    bool takes(const QLineEdit *edit, const QString &typed) const
    {
        QString after = edit->text();
        if (edit->hasSelectedText())
            after.replace(edit->selectionStart(), edit->selectionLength(), typed);
        else
            after.insert(edit->cursorPosition(), typed);
        if (!m_point.isEmpty() && after.count(m_point) > 1)
            return false;
        if (m_maximum) {
            quint64 value = 0;
            for (const QChar c : after) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    continue;
                value = value * 10 + quint64(c.unicode() - '0');
                if (value > *m_maximum)
                    return false;
            }
        }
        return true;
    }

    QString m_point;
    QString m_group;
    std::optional<quint64> m_maximum;
    QString m_tip;
};
