#pragma once

#include <QFrame>

class QAction;
class QListWidget;
class QToolButton;
class QVBoxLayout;

// The application menu that drops from the ribbon's application button: command entries
// with separators, the recent-files list beside them and one option button below.
class RibbonAppMenu : public QFrame
{
    Q_OBJECT
public:
    explicit RibbonAppMenu(QWidget *parent = nullptr);

    QToolButton *addEntry(QAction *action, const QString &caption);
    void addSeparator();
    void setRecentHeader(const QString &header);
    // Full paths, shown in this order, long ones shortened in the middle.
    void setRecentItems(const QStringList &items);
    QStringList recentItems() const;
    QToolButton *setOptionButton(QAction *action, const QString &caption);

    QListWidget *recentList() const { return m_recent; }
    void popup(const QPoint &globalPos);

Q_SIGNALS:
    void recentFileChosen(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QToolButton *makeButton(QAction *action, const QString &caption);

    QVBoxLayout *m_entries;
    QListWidget *m_recent;
    class QLabel *m_recentHeader;
    QVBoxLayout *m_options;
};
