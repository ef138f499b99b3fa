/*
 * Installs an application-wide event filter that watches key and mouse events. A lone Alt press
 * and release in the host's window shows tip labels, and from then on each key press goes to
 * handleKey until the tips are hidden. A level's targets come from a TargetSource that is called
 * each time the level is shown, so the tips follow the widgets as they are at that moment.
 * m_levels stacks the sources of opened sublevels, and the top-level source applies when the stack
 * is empty. Each shown tip keeps its target's button, widget, callback and next level beside its
 * floating label, which removeLabels deletes.
 */
#include "widgets/KeyTips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

KeyTips::KeyTips(QWidget *host, TargetSource targets)
    : QObject(host), m_host(host), m_targets(std::move(targets))
{
    // The filter sits on the whole application, not just the host, so key events sent to any child
    // of the host window pass through it; belongsToHost then narrows them.
    qApp->installEventFilter(this);
}

KeyTips::~KeyTips()
{
    // The check skips removal when no application object exists any more.
    if (qApp)
        qApp->removeEventFilter(this);
}

QString KeyTips::accelerator(const QString &caption)
{
    // The loop stops one short of the end because an ampersand needs a following character. A
    // doubled ampersand is a literal one and is skipped as a pair, so "A&&B&C" gives "C".
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).toUpper();
    }
    return {};
}

QStringList KeyTips::assignTips(const QStringList &letters)
{
    QStringList tips;
    QHash<QString, int> seen;
    for (const QString &letter : letters) {
        // Only repeated letters are numbered, in order of appearance: ["Y", "S", "Y"] gives ["Y1",
        // "S", "Y2"].
        if (letters.count(letter) > 1)
            tips.append(letter + QString::number(++seen[letter]));
        else
            tips.append(letter);
    }
    return tips;
}

QStringList KeyTips::shownTips() const
{
    QStringList tips;
    for (const Shown &shown : m_tips)
        tips.append(shown.tip);
    return tips;
}

void KeyTips::showTips()
{
    m_levels.clear();
    showLevel();
}

void KeyTips::showLevel()
{
    removeLabels();
    // The source is called afresh, so the list reflects the current tabs and buttons.
    const TargetSource &source = m_levels.isEmpty() ? m_targets : m_levels.last();
    QList<Target> targets;
    for (const Target &target : source()) {
        QWidget *shownOn = target.button ? target.button : target.widget;
        // Targets with no letter or with a hidden widget get no tip. Numbering is computed after
        // this filter, so it counts only the tips actually shown.
        if (!target.letter.isEmpty() && shownOn && shownOn->isVisible())
            targets.append(target);
    }
    QStringList letters;
    for (const Target &target : targets)
        letters.append(target.letter);
    const QStringList tips = assignTips(letters);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Target &target = targets.at(i);
        // Labels are children of the host's top-level window, so they float above its layouts;
        // positions are mapped into that window's coordinates.
        auto *label = new QLabel(tips.at(i), m_host->window());
        label->setObjectName(QStringLiteral("keyTip"));
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel { background: rgb(255,255,225); color: rgb(0,0,0); "
                                            "border: 1px solid rgb(118,118,118); border-radius: 2px; "
                                            "padding: 0 3px; font-weight: bold; }"));
        label->adjustSize();
        QWidget *shownOn = target.button ? target.button : target.widget;
        const QRect area = target.button ? target.button->rect() : target.area;
        // The anchor is the horizontal centre of the area, one pixel below its bottom edge.
        const QPoint anchor = shownOn->mapTo(m_host->window(), QPoint(area.center().x(), area.bottom() + 1));
        // A button's tip sits on its lower edge; a tab's straddles the tab's lower edge so
        // that the tab's title stays readable.
        const int above = target.button ? label->height() - 2 : label->height() / 2;
        label->move(anchor.x() - label->width() / 2, anchor.y() - above);
        label->show();
        label->raise();
        // Button and widget go into QPointers, so a widget deleted while tips are shown reads as
        // null in handleKey.
        m_tips.append({tips.at(i), target.button, target.widget, target.chosen, target.next, label});
    }
    m_typed.clear();
}

void KeyTips::hideTips()
{
    m_levels.clear();
    removeLabels();
}

void KeyTips::removeLabels()
{
    for (const Shown &shown : m_tips)
        delete shown.label;
    m_tips.clear();
    m_typed.clear();
}

bool KeyTips::belongsToHost(QObject *watched) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    return widget && widget->window() == m_host->window();
}

bool KeyTips::handleKey(QKeyEvent *event)
{
    // Escape first closes the innermost level and redraws its parent; only at the top level does
    // Escape, like Alt, close everything.
    if (event->key() == Qt::Key_Escape && !m_levels.isEmpty()) {
        m_levels.removeLast();
        showLevel();
        return true;
    }
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Alt) {
        hideTips();
        return true;
    }
    const QString typed = event->text().toUpper();
    // A key without text, or one that is not a letter or digit, hides the tips and returns false,
    // so the event still reaches its widget.
    if (typed.isEmpty() || !typed.at(0).isLetterOrNumber()) {
        hideTips();
        return false;
    }
    // Typed characters accumulate, so with tips Y1 and Y2, typing "Y" matches both without an
    // exact hit and only narrows the tips; "2" then chooses Y2.
    m_typed += typed;
    QList<Shown> candidates;
    for (const Shown &shown : m_tips) {
        if (shown.tip.startsWith(m_typed))
            candidates.append(shown);
    }
    if (candidates.isEmpty()) {
        hideTips();
        return true;
    }
    for (const Shown &shown : candidates) {
        if (shown.tip == m_typed) {
            // A copy is needed because showLevel and hideTips clear m_tips, which the loop
            // reference points into.
            const Shown chosen = shown;
            // The callback runs before the next level is shown, so a tab's tip switches the page
            // first and the new level lists that page's commands.
            if (chosen.next) {
                if (chosen.chosen)
                    chosen.chosen();
                m_levels.append(chosen.next);
                showLevel();
                return true;
            }
            hideTips();
            // A disabled button only hides the tips. A widget target's callback runs only when
            // there is no button.
            if (chosen.button && chosen.button->isEnabled())
                chosen.button->click();
            else if (!chosen.button && chosen.widget && chosen.chosen)
                chosen.chosen();
            return true;
        }
    }
    // Part of a numbered tip typed: keep only those that still match.
    for (const Shown &shown : m_tips) {
        // Non-matching labels are hidden but stay in m_tips, and later keystrokes still filter
        // them by prefix.
        if (!shown.tip.startsWith(m_typed))
            shown.label->hide();
    }
    return true;
}

bool KeyTips::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (!belongsToHost(watched))
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        if (isShown())
            return handleKey(key);
        // Only a fresh Alt press arms; any other key press disarms, so releasing Alt after Alt+key
        // shows no tips.
        m_armed = key->key() == Qt::Key_Alt && !key->isAutoRepeat();
        break;
    }
    case QEvent::KeyRelease: {
        if (!belongsToHost(watched))
            break;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Alt && m_armed && !key->isAutoRepeat()) {
            m_armed = false;
            showTips();
            return true;
        }
        break;
    }
    // Unlike the key cases, a mouse press anywhere in the application disarms and hides the tips,
    // as does deactivating a window.
    case QEvent::MouseButtonPress:
    case QEvent::WindowDeactivate:
        m_armed = false;
        if (isShown())
            hideTips();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
