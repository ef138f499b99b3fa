/*
 * Builds a popup frame with a column of command buttons, a recent-paths list beside it and option
 * buttons below. Every button is made from an action by makeButton, follows that action's enabled
 * state, and closes the popup before triggering the action. The recent list shows shortened paths
 * but keeps each full path in the item's UserRole data, which recentItems reads back and which
 * recentFileChosen carries when an item is clicked or activated. popup sizes the frame and keeps
 * it on the screen, and keyPressEvent runs an enabled button whose accelerator matches the typed
 * key.
 */
#include "widgets/RibbonAppMenu.h"

#include "core/PersianText.h"
#include "widgets/KeyTips.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

RibbonAppMenu::RibbonAppMenu(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("applicationMenu"));
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    m_entries = new QVBoxLayout;
    m_entries->setSpacing(2);
    // The trailing stretch keeps entries at the top: addEntry and addSeparator insert at count() -
    // 1, just above it.
    m_entries->addStretch();
    columns->addLayout(m_entries);

    auto *recentColumn = new QVBoxLayout;
    m_recentHeader = new QLabel(this);
    m_recentHeader->setObjectName(QStringLiteral("recentHeader"));
    m_recentHeader->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_recentHeader->font();
    bold.setBold(true);
    m_recentHeader->setFont(bold);
    recentColumn->addWidget(m_recentHeader);
    m_recent = new QListWidget(this);
    m_recent->setObjectName(QStringLiteral("recentList"));
    m_recent->setMinimumWidth(260);
    m_recent->setFrameShape(QFrame::NoFrame);
    recentColumn->addWidget(m_recent, 1);
    columns->addLayout(recentColumn, 1);

    m_options = new QVBoxLayout;
    m_options->setAlignment(Qt::AlignRight);
    outer->addLayout(m_options);

    // Both a single click and activation (Enter or double-click) use this handler; the menu is
    // hidden before the signal goes out.
    auto choose = [this](QListWidgetItem *item) {
        const QString path = item->data(Qt::UserRole).toString();
        hide();
        Q_EMIT recentFileChosen(path);
    };
    connect(m_recent, &QListWidget::itemClicked, this, choose);
    connect(m_recent, &QListWidget::itemActivated, this, choose);
}

QToolButton *RibbonAppMenu::makeButton(QAction *action, const QString &caption)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QStringLiteral("menu_") + action->objectName());
    button->setText(caption);
    button->setIcon(action->icon());
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setEnabled(action->isEnabled());
    // The button is the connection's context, so this link ends when the button is destroyed.
    connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    connect(button, &QToolButton::clicked, action, [this, action] {
        hide();
        action->trigger();
    });
    return button;
}

QToolButton *RibbonAppMenu::addEntry(QAction *action, const QString &caption)
{
    QToolButton *button = makeButton(action, caption);
    button->setMinimumWidth(170);
    m_entries->insertWidget(m_entries->count() - 1, button);
    return button;
}

void RibbonAppMenu::addSeparator()
{
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_entries->insertWidget(m_entries->count() - 1, line);
}

void RibbonAppMenu::setRecentHeader(const QString &header)
{
    m_recentHeader->setText(header);
}

void RibbonAppMenu::setRecentItems(const QStringList &items)
{
    m_recent->clear();
    for (int i = 0; i < items.size(); ++i) {
        // A path reads left to right inside the right-to-left menu, folder after folder.
        const QString shown = m_recent->fontMetrics().elidedText(items.at(i), Qt::ElideMiddle, 250);
        auto *item = new QListWidgetItem(PersianText::displayPath(shown), m_recent);
        // The shown text may be cut in the middle, so the full path is kept in the item data;
        // recentItems and the chosen signal read it from there.
        item->setData(Qt::UserRole, items.at(i));
        item->setToolTip(PersianText::displayPath(items.at(i)).toHtmlEscaped());
    }
}

QStringList RibbonAppMenu::recentItems() const
{
    QStringList items;
    for (int i = 0; i < m_recent->count(); ++i)
        items.append(m_recent->item(i)->data(Qt::UserRole).toString());
    return items;
}

QToolButton *RibbonAppMenu::setOptionButton(QAction *action, const QString &caption)
{
    QToolButton *button = makeButton(action, caption);
    button->setIconSize(QSize(16, 16));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setAutoRaise(false);
    m_options->addWidget(button, 0, Qt::AlignRight);
    return button;
}

void RibbonAppMenu::popup(const QPoint &globalPos)
{
    // The size must match the content before width() and height() are used to keep the menu on the
    // screen.
    adjustSize();
    QPoint pos = globalPos;
    if (const QScreen *screen = QWidget::screen()) {
        const QRect area = screen->availableGeometry();
        // With a screen from 0 to 1919 and a menu 400 wide, x is held between 0 and 1519, so 1700
        // becomes 1519; qMax keeps the upper bound from falling below the left edge when the menu
        // is wider than the screen.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - width())));
        pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() - height())));
    }
    move(pos);
    show();
    setFocus(Qt::PopupFocusReason);
}

void RibbonAppMenu::keyPressEvent(QKeyEvent *event)
{
    // As in a menu, an entry's accelerator letter runs it without Alt.
    const QString typed = event->text().toUpper();
    if (!typed.isEmpty() && typed.at(0).isLetterOrNumber()) {
        // The search is recursive, so entry and option buttons both match; if two share a letter,
        // the first found runs.
        const auto buttons = findChildren<QToolButton *>();
        for (QToolButton *button : buttons) {
            if (button->isEnabled() && KeyTips::accelerator(button->text()) == typed) {
                button->click();
                return;
            }
        }
    }
    // Keys that match no button, such as Escape, keep the frame's usual handling.
    QFrame::keyPressEvent(event);
}
