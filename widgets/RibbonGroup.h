#pragma once

#include <QFrame>

class QAction;
class QFontMetrics;
class QHBoxLayout;
class QToolButton;

// One captioned group of a ribbon page: large buttons bound to actions, separators and
// other controls side by side, the caption under them.
class RibbonGroup : public QFrame
{
    Q_OBJECT
public:
    explicit RibbonGroup(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // A 32-pixel icon with the caption under it; the caption may carry an accelerator ("&Y").
    // A long caption of several words takes two lines, so that it stays whole.
    QToolButton *addLargeButton(QAction *action, const QString &caption);
    // The caption as a large button shows it: on one line when it is short, otherwise broken
    // at a space or before the accelerator's bracket, where the longer line is shortest.
    static QString wrappedCaption(const QString &caption, const QFontMetrics &metrics);
    void addSeparator();
    // A control with its caption above it (the combo box items).
    QWidget *addCaptionedWidget(const QString &caption, QWidget *widget, int width);
    void addWidget(QWidget *widget);
    QList<QToolButton *> buttons() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    QHBoxLayout *m_items;
    QString m_title;
};

// A page of a ribbon: groups side by side.
class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPage(QWidget *parent = nullptr);
    RibbonGroup *addGroup(const QString &title, const QString &objectName);
    QList<RibbonGroup *> groups() const { return m_groups; }

private:
    QHBoxLayout *m_layout;
    QList<RibbonGroup *> m_groups;
};
