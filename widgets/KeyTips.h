#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QWidget;

// Keyboard access to a ribbon: pressing and releasing Alt shows each command's accelerator
// letter over its button; typing the letter runs the command. Letters that occur twice on
// a page get a digit after them.
class KeyTips : public QObject
{
    Q_OBJECT
public:
    struct Target {
        QString letter;
        QAbstractButton *button;
    };
    using TargetSource = std::function<QList<Target>()>;

    KeyTips(QWidget *host, TargetSource targets);
    ~KeyTips() override;

    // The accelerator letter of a caption such as "ذخيره(&Y)", upper case; empty without one.
    static QString accelerator(const QString &caption);
    // Tip texts for a page's letters, in order: unique letters stay single, repeated letters
    // are numbered (Y1, Y2).
    static QStringList assignTips(const QStringList &letters);

    bool isShown() const { return !m_tips.isEmpty(); }
    QStringList shownTips() const;
    void showTips();
    void hideTips();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    bool belongsToHost(QObject *watched) const;

    QWidget *m_host;
    TargetSource m_targets;
    struct Shown {
        QString tip;
        QPointer<QAbstractButton> button;
        QLabel *label;
    };
    QList<Shown> m_tips;
    QString m_typed;
    bool m_armed = false;
};
