#pragma once

#include <functional>
#include <QWidget>

class KeyTips;
class QAction;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RibbonAppMenu;
class RibbonPage;

// A ribbon bar: the application button with its menu, the quick-access row and caption,
// a row of tabs with a help button, and one page of captioned groups per tab.
class Ribbon : public QWidget
{
    Q_OBJECT
public:
    explicit Ribbon(QWidget *parent = nullptr);

    RibbonPage *addPage(const QString &title, const QString &objectName);
    RibbonPage *page(int index) const;
    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int index);
    QTabBar *tabBar() const { return m_tabs; }

    void setCaption(const QString &caption);
    QString caption() const;

    void addQuickAccess(QAction *action);
    QList<QToolButton *> quickAccessButtons() const;

    RibbonAppMenu *applicationMenu() const { return m_appMenu; }
    QToolButton *applicationButton() const { return m_appButton; }
    QToolButton *helpButton() const { return m_helpButton; }
    KeyTips *keyTips() const { return m_keyTips; }
    // A key tip at the top level for a control of the window beside the ribbon (a tab of its
    // own): shown over area() of widget while the widget shows; typing it calls chosen.
    void addKeyTip(const QString &letter, QWidget *widget, std::function<QRect()> area,
                   std::function<void()> chosen);

    // The screen tip of a ribbon command: bold header, the description under it, and for
    // commands that ask for it, the command's image beside the description.
    static QString screenTip(const QString &header, const QString &description,
                             const QString &imagePath = {});

    void showApplicationMenu();

Q_SIGNALS:
    void helpButtonClicked();
    void currentPageChanged(int index);

private:
    QToolButton *makeTitleButton(const QString &objectName);

    QToolButton *m_appButton;
    RibbonAppMenu *m_appMenu;
    QHBoxLayout *m_quickAccess;
    QLabel *m_caption;
    QTabBar *m_tabs;
    QToolButton *m_helpButton;
    QStackedWidget *m_pages;
    KeyTips *m_keyTips;
    struct OuterTip
    {
        QString letter;
        QWidget *widget;
        std::function<QRect()> area;
        std::function<void()> chosen;
    };
    QList<OuterTip> m_outerTips;
};
