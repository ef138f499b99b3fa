#pragma once

#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

// An event filter for line edits that take digit keys only. Digits typed in another script
// (a Persian keyboard's number row) go in as the same ASCII digits; other printable keys are
// dropped. Pasted text is not filtered.
class DigitKeysOnly : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QChar c = text.at(0);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        if (c.isDigit() && c.digitValue() >= 0) {
            if (auto *edit = qobject_cast<QLineEdit *>(watched))
                edit->insert(QString::number(c.digitValue()));
        }
        return true;
    }
};
