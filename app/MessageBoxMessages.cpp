/*
 * Shows the program's messages, questions and file choices as modal Qt dialogs over m_parent, each
 * laid out right to left with its button captions replaced. Message and question texts are set as
 * plain text. The file dialogs share one setup for title, filter and direction, and each reports a
 * cancelled choice as an empty string. dialogFilter turns the "description|patterns" filters that
 * callers pass into the form QFileDialog takes, and askPictureFile adds a preview that reads each
 * highlighted picture at the preview's size.
 */
#include "app/MessageBoxMessages.h"

#include "report/PictureReader.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString title()
{
    return QStringLiteral("تولوکس");
}

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &message)
{
    // The box lives on the stack: exec blocks until the user closes it, and the box is destroyed
    // on return.
    QMessageBox box(icon, title(), message, QMessageBox::Ok, parent);
    // Messages carry names of files and goods: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("تائید"));
    box.exec();
}

} // namespace

void MessageBoxMessages::showError(const QString &message)
{
    showBox(m_parent, QMessageBox::Critical, message);
}

void MessageBoxMessages::showInformation(const QString &message)
{
    showBox(m_parent, QMessageBox::Information, message);
}

UserMessages::Answer MessageBoxMessages::askYesNoCancel(const QString &question, Answer preferred)
{
    QMessageBox box(QMessageBox::Question, title(), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setLayoutDirection(Qt::RightToLeft);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("بله"));
    box.button(QMessageBox::No)->setText(QStringLiteral("خیر"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("انصراف"));
    // preferred chooses the button that Enter presses; any Answer other than Yes or No makes
    // Cancel the default.
    box.setDefaultButton(preferred == Answer::Yes  ? QMessageBox::Yes
                         : preferred == Answer::No ? QMessageBox::No
                                                   : QMessageBox::Cancel);
    // Any result other than Yes or No, such as closing the box, is reported as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

QString MessageBoxMessages::dialogFilter(const QString &filter)
{
    // Only the first bar splits the description from the patterns; for example
    // "Pictures|*.png;*.jpg" becomes "Pictures (*.png *.jpg)". A filter with no bar is passed
    // through unchanged.
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    QString patterns = filter.mid(bar + 1);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    return filter.left(bar).trimmed() + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

namespace {

void prepareDialog(QFileDialog &dialog, const QString &title, const QString &filter)
{
    dialog.setWindowTitle(title);
    dialog.setNameFilter(MessageBoxMessages::dialogFilter(filter));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
}

QString chosenFile(QFileDialog &dialog)
{
    // An empty string means no choice: the dialog was cancelled or nothing was selected.
    // SalesWindow's exports, for example, check for an empty path and stop.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString MessageBoxMessages::askSaveFile(const QString &title, const QString &filter,
                                        const QString &proposedName)
{
    QFileDialog dialog(m_parent);
    prepareDialog(dialog, title, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The proposed name is preselected, and AnyFile lets the user type a name that does not exist
    // yet.
    dialog.selectFile(proposedName);
    return chosenFile(dialog);
}

QString MessageBoxMessages::askOpenFile(const QString &title, const QString &filter)
{
    QFileDialog dialog(m_parent);
    prepareDialog(dialog, title, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile keeps the user from accepting a path that is not on disk.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

QString MessageBoxMessages::askFolder(const QString &title)
{
    // No filter is set here: the dialog lists folders only and returns the chosen directory's
    // path.
    QFileDialog dialog(m_parent, title);
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setSizeGripEnabled(true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosenFile(dialog);
}

QString MessageBoxMessages::askPictureFile(const QString &title, const QString &filter)
{
    QFileDialog dialog(m_parent);
    prepareDialog(dialog, title, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A preview of the picture under the cursor, beside the file list.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The preview goes into the dialog's own layout, which is why the non-native dialog is forced.
    // It is added only when that layout is a QGridLayout; otherwise the dialog still works, with
    // no preview.
    dialog.resize(820, 460);
    // The label is a child of the dialog, which deletes it when the dialog goes out of scope.
    auto *preview = new QLabel(&dialog);
    preview->setObjectName(QStringLiteral("picturePreview"));
    preview->setFixedSize(200, 200);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 1, 3, 3, 1);
    // The preview updates on every change of highlight. Folders and unreadable files give a null
    // image, which empties the preview.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        // Large pictures are read at a reduced size, so the preview stays quick.
        const QImage image = Report::readPictureWithin(path, preview->size());
        if (image.isNull())
            preview->clear();
        else
            preview->setPixmap(QPixmap::fromImage(image));
    });
    return chosenFile(dialog);
}

int MessageBoxMessages::askResolution(const QString &note)
{
    // Offers 96, 150 or 300 dots per inch, with 150 preselected; the method returns 0 when the
    // dialog is cancelled.
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("کیفیت تصویر"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("تفکیک پذیری تصویر (نقطه در اینچ) :"), &dialog));
    QList<QRadioButton *> choices;
    for (int dots : {96, 150, 300}) {
        // Radio buttons with the same parent are auto-exclusive, so one stays checked. Each keeps
        // its value in the "dots" property, which is read back after exec.
        auto *choice = new QRadioButton(QString::number(dots), &dialog);
        choice->setProperty("dots", dots);
        choice->setChecked(dots == 150);
        layout->addWidget(choice);
        choices.append(choice);
    }
    auto *explanation = new QLabel(note, &dialog);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("تائید"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("انصراف"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    for (QRadioButton *choice : choices) {
        if (choice->isChecked())
            return choice->property("dots").toInt();
    }
    // Reached only when no choice is checked; 150 matches the preselected default.
    return 150;
}
