#pragma once

#include <QLabel>

// A label whose text runs upwards, turned by 90 degrees.
class VerticalLabel : public QLabel
{
    Q_OBJECT
public:
    explicit VerticalLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
