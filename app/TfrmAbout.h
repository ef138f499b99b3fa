#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about window: the product's name, picture and version, and a link to the maker's site.
class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    static QString version();
    static QString webAddress();

    explicit TfrmAbout(QWidget *parent = nullptr);

    void btnOKClick();

private:
    QLabel *m_link;
    QPushButton *m_ok;
};
