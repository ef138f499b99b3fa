#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

namespace TestSupport {

// Presses Ctrl+P in window and leaves the print dialog as a user does who prints to a file,
// touching nothing else. The file's path, or empty when no print dialog came up.
inline QString printWithCtrlP(QWidget *window, const QString &pdf)
{
    bool accepted = false;
    QTimer::singleShot(300, window, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *name = dialog->findChild<QLineEdit *>("filename");
        if (!name) {
            dialog->reject();
            return;
        }
        name->setText(pdf);
        dialog->accept();
        accepted = true;
    });
    QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
    return accepted ? pdf : QString();
}

} // namespace TestSupport
