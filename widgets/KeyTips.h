#pragma once

#include <functional>
#include <QObject>
#include <QPointer>
#include <QRect>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QWidget;

// Keyboard access to a ribbon: pressing and releasing Alt shows each command's accelerator
// letter over its button; typing the letter runs the command. Letters that occur twice on
// a page get a digit after them. A tip may open a further level of tips (a ribbon tab its
// commands); Escape steps back a level.
class KeyTips : public QObject
{
    Q_OBJECT
public:
    struct Target;
    using TargetSource = std::function<QList<Target>()>;
    struct Target
    {
        Target(QString letter, QAbstractButton *button) : letter(std::move(letter)), button(button) {}

        QString letter;
        // Clicked when the tip is chosen.
        QAbstractButton *button = nullptr;
        // Instead of a button: the tip shows under this part of the widget and choosing it
        // calls chosen.
        QWidget *widget = nullptr;
        QRect area;
        std::function<void()> chosen;
        // The level the tip opens once chosen.
        TargetSource next;
    };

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
    void showLevel();
    void removeLabels();

    QWidget *m_host;
    TargetSource m_targets;
    // The levels opened below the top one, innermost last.
    QList<TargetSource> m_levels;
    struct Shown
    {
        QString tip;
        QPointer<QAbstractButton> button;
        QPointer<QWidget> widget;
        std::function<void()> chosen;
        TargetSource next;
        QLabel *label;
    };
    QList<Shown> m_tips;
    QString m_typed;
    bool m_armed = false;
};
