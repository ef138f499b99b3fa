#include "app/DatabaseSettingsDialog.h"
#include "app/TfrmTolvexMain.h"
#include "archive/Archive.h"
#include "core/SafeFile.h"
#include "services/ArchiveSession.h"

#include "services/InvoiceOpening.h"
#include "services/SettingsKeys.h"

#include "app/PropertyStore.h"
#include "core/IniFile.h"
#include "core/PersianText.h"
#include "core/UserMessages.h"
#include "invoice/Totals.h"
#include "widgets/InvoiceGrid.h"
#include "widgets/Ribbon.h"
#include "widgets/RibbonAppMenu.h"
#include "widgets/TKVCalendarEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>

// Invoice files (New, Open, Save, Save As, the logo picker) and the settings stores with
// the recent-files list.

namespace {

const QString kFailure = QStringLiteral("خطا در ذخيره");
const QString kOpenQuestion =
    QStringLiteral("فايل كنوني تغيير كرده است. آيا مايليد قبل از بستن آن فايل را ذخيره كنيد؟");
const QString kFilter = QStringLiteral("فايل تولوکس |*.KVT");
const QString kSaveTitle = QStringLiteral("ذخيره");
const QString kOpenTitle = QStringLiteral("فراخواني");
const QString kPictureTitle = QStringLiteral("تصویر جدیدی برای لوگو انتخاب کنید");
const QString kPictureFilter = QStringLiteral("تصاویر(bmp,jpg,png)|*.bmp;*.png;*.jpg");
const QString kCaptionPrefix = QStringLiteral("تولوکس  - ");
constexpr int kRecentLimit = 10;

} // namespace

QString TfrmTolvexMain::defaultSettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quarnel/Tolvex2/options.ini");
}

QString TfrmTolvexMain::settingsPath() const
{
    return m_settings->path();
}

void TfrmTolvexMain::createStores()
{
    m_settings = std::make_unique<IniFile>(m_options.settingsPath.isEmpty() ? defaultSettingsPath()
                                                                            : m_options.settingsPath);
    m_defaultsStore = std::make_unique<PropertyStore>(QStringLiteral("Defaults"), m_settings.get());
    m_activeStore = std::make_unique<PropertyStore>(QStringLiteral("Actives"), m_settings.get());
    m_recentsStore = std::make_unique<PropertyStore>(QStringLiteral("Recents"), m_settings.get());
    m_archiveStore = std::make_unique<PropertyStore>(QStringLiteral("Archive"), m_settings.get());
    m_warehouseStore = std::make_unique<PropertyStore>(QStringLiteral("Warehouse"), m_settings.get());
    const QHash<QString, PropertyStore *> stores{{QStringLiteral("Defaults"), m_defaultsStore.get()},
                                                 {QStringLiteral("Actives"), m_activeStore.get()},
                                                 {QStringLiteral("Archive"), m_archiveStore.get()},
                                                 {QStringLiteral("Recents"), m_recentsStore.get()},
                                                 {QStringLiteral("Warehouse"), m_warehouseStore.get()}};
    // Each setting is bound to the control of its name, in the order of the table.
    for (const SettingsKeys::Key &key : SettingsKeys::keys()) {
        PropertyStore *store = stores.value(key.section);
        Q_ASSERT(store);
        if (QAction *toggle = action(key.component)) {
            store->addBoolean(
                key.name(), [toggle] { return toggle->isChecked(); },
                [toggle](bool on) { toggle->setChecked(on); });
        } else if (auto *edit = findChild<QLineEdit *>(key.component)) {
            store->addText(
                key.name(), [edit] { return edit->text(); },
                [edit](const QString &text) { edit->setText(text); });
        } else if (auto *combo = findChild<QComboBox *>(key.component)) {
            store->addText(
                key.name(), [combo] { return combo->currentText(); },
                [combo](const QString &text) {
                    // A list of fixed choices keeps its choice when the file names none of them.
                    if (combo->isEditable())
                        combo->setEditText(text);
                    else if (const int index = combo->findText(text); index >= 0)
                        combo->setCurrentIndex(index);
                });
        } else if (auto *spin = findChild<QSpinBox *>(key.component)) {
            store->addInteger(
                key.name(), [spin] { return spin->value(); }, [spin](int value) { spin->setValue(value); });
        } else if (key.component == lstRecents->objectName()) {
            store->addStringList(
                key.name(), [this] { return recentFiles(); },
                [this](const QStringList &items) {
                    lstRecents->clear();
                    lstRecents->addItems(items);
                });
        } else {
            Q_ASSERT_X(false, "createStores", "a setting without its control");
        }
    }
}

void TfrmTolvexMain::saveStore(PropertyStore &store)
{
    if (m_options.readOnlySettings)
        return;
    if (store.Save() || m_settingsErrorShown)
        return;
    // Said once a run; everything else goes on working.
    m_settingsErrorShown = true;
    m_messages->showError(QStringLiteral("تنظیمات برنامه در «%1» ذخیره نشد: %2")
                              .arg(PersianText::displayPath(m_settings->path()), m_settings->errorString()));
}

void TfrmTolvexMain::reportUnreadSettings()
{
    if (m_settings->loadError().isEmpty())
        return;
    // Said once, at start-up: the file is then left alone, so no save reports it again.
    m_settingsErrorShown = true;
    m_messages->showError(
        QStringLiteral(
            "تنظیمات برنامه از «%1» خوانده نشد: %2. "
            "تا برنامه باز است، تنظیمات در آن ذخیره نمی‌شوند.")
            .arg(PersianText::displayPath(m_settings->path()), m_settings->loadError()));
}

QStringList TfrmTolvexMain::recentFiles() const
{
    QStringList files;
    for (int i = 0; i < lstRecents->count(); ++i)
        files.append(lstRecents->item(i)->text());
    return files;
}

void TfrmTolvexMain::AddtoRecent(const QString &name)
{
    QStringList files = recentFiles();
    const qsizetype known = files.lastIndexOf(name);
    if (!name.isEmpty() && known < 0)
        files.append(name);
    if (known >= 0) {
        files.removeAt(known);
        files.append(name);
    }
    if (files.size() > kRecentLimit)
        files.removeFirst();
    lstRecents->clear();
    lstRecents->addItems(files);

    QStringList shown;
    for (auto it = files.crbegin(); it != files.crend(); ++it)
        shown.append(*it);
    m_ribbon->applicationMenu()->setRecentItems(shown);
    saveStore(*m_recentsStore);
}

void TfrmTolvexMain::rbn1RecentItemClick(const QString &FileName)
{
    OpenTolvex(FileName);
}

void TfrmTolvexMain::actSetDefaultExecute()
{
    saveStore(*m_defaultsStore);
}

void TfrmTolvexMain::acNewExecute()
{
    if (letGoOfChanges())
        startNewInvoice();
}

bool TfrmTolvexMain::letGoOfChanges()
{
    if (!m_document.isModified())
        return true;
    // The question Open asks; only Cancel, or a save that did not happen, keeps the invoice.
    switch (m_messages->askYesNoCancel(kOpenQuestion)) {
    case UserMessages::Answer::Yes:
        return SaveTolvex(false);
    case UserMessages::Answer::No:
        return true;
    default:
        return false;
    }
}

void TfrmTolvexMain::startNewInvoice()
{
    m_archivedFrom.clear();
    m_activeStore->Load();
    m_document.advanceNumber();
    m_document.startNew();
    m_grid->selectItemRows(0, 0);
}

void TfrmTolvexMain::acOpenExecute()
{
    OpenTolvex(QString());
}

void TfrmTolvexMain::acSaveExecute()
{
    SaveTolvex(false);
}

void TfrmTolvexMain::acSaveAsExecute()
{
    SaveTolvex(true);
}

QString TfrmTolvexMain::proposedFileName() const
{
    QString name = m_document.date().replace(QLatin1Char('/'), QLatin1Char('-'));
    // Without a customer the date alone names the file, not the date and a dangling dash.
    const QString customer = m_document.text(InvoiceDocument::Field::CustomerName).trimmed();
    if (!customer.isEmpty())
        name += QLatin1Char('-') + customer;
    // A separator in the customer's name would point into another folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

bool TfrmTolvexMain::SaveTolvex(bool sAs)
{
    QString target = m_document.currentFile();
    if (sAs || target.size() < 3) {
        target = m_messages->askSaveFile(kSaveTitle, kFilter, proposedFileName());
        if (target.isEmpty())
            return false;
    }
    if (!target.endsWith(QLatin1String(".KVT")))
        target += QLatin1String(".KVT");
    // What is being typed in a cell belongs to the invoice too.
    m_grid->commitEdit();
    const InvoiceContent content = m_document.content();
    QString error;
    if (!InvoiceFile::saveToFile(target, content, &error)) {
        m_messages->showError(
            kFailure + QLatin1Char('\n') +
            QStringLiteral("پرونده «%1» ذخیره نشد: %2.").arg(PersianText::displayPath(target), error));
        return false;
    }
    m_document.setCurrentFile(target);
    m_document.setModified(false);
    // The save is told before filing, which never waits on the archive's server here.
    setWindowTitle(kCaptionPrefix + target);
    statusPanel(kSavedPanel)->setText(QStringLiteral("ذخیره شد"));
    saveStore(*m_activeStore);
    AddtoRecent(target);
    const QString checksum = Archive::checksumOf(InvoiceFile::encode(content));
    fileInArchive(checksum);
    // Told, not refused: the save stands, and the user can still change the number.
    m_archiveSession->checkNumber({content.number, content.date, target, checksum, m_archivedFrom});
    // The save stands; the user learns once which typed characters the file could not keep.
    const QString notice = InvoiceFile::lostCharactersNotice(InvoiceFile::lostCharacters(content));
    if (!notice.isEmpty())
        m_messages->showInformation(notice);
    return true;
}

void TfrmTolvexMain::fileInArchive(const QString &checksum)
{
    // An invoice that was never saved has no file to be found by; it is filed once saved.
    const QString path = m_document.currentFile();
    if (path.isEmpty())
        return;
    QString fileChecksum = checksum;
    if (fileChecksum.isEmpty()) {
        // Printed as the file holds it: the file's own bytes, so that opening from the archive
        // knows the file unchanged. Printed with edits not saved: the bytes those would make,
        // which the file does not hold.
        QByteArray bytes;
        QString reason;
        if (m_document.isModified() ||
            SafeFile::read(path, InvoiceFile::MaxFileSize, &bytes, &reason) != SafeFile::ReadResult::Read)
            bytes = InvoiceFile::encode(m_document.content());
        fileChecksum = Archive::checksumOf(bytes);
    }
    m_archiveSession->file(ArchiveSession::entryFor(m_document, path, fileChecksum));
}

void TfrmTolvexMain::applyArchiveSettings()
{
    // --database names the archive for this run, whatever the settings say.
    if (m_options.databaseUrl.isEmpty())
        m_archiveSession->setUrl(m_databaseSettings->archiveUrl());
}

void TfrmTolvexMain::archiveSettingsChanged()
{
    // While the settings load, the fields change one by one: the result counts, once loaded.
    if (!m_archiveSettingsLoaded)
        return;
    saveStore(*m_archiveStore);
    applyArchiveSettings();
}

void TfrmTolvexMain::actDatabaseExecute()
{
    m_databaseSettings->show();
    m_databaseSettings->raise();
    m_databaseSettings->activateWindow();
}

void TfrmTolvexMain::testArchiveConnection()
{
    archiveSettingsChanged();
    if (m_archiveSession->connect()) {
        const std::optional<qint64> waiting = m_archiveSession->waiting();
        m_messages->showInformation(
            QStringLiteral("اتصال به بایگانی برقرار است.") +
            (waiting && *waiting > 0 ? QStringLiteral(" %1 فاکتور در نوبت بایگانی مانده است.").arg(*waiting)
                                     : QString()));
    } else {
        m_messages->showError(m_archiveSession->openFailureMessage());
    }
}

void TfrmTolvexMain::OpenTolvex(const QString &FAdr)
{
    if (m_document.isModified() && m_messages->askYesNoCancel(kOpenQuestion) == UserMessages::Answer::Yes)
        SaveTolvex(false);
    QString path = FAdr;
    if (path.isEmpty()) {
        path = m_messages->askOpenFile(kOpenTitle, kFilter);
        if (path.isEmpty() || !QFileInfo::exists(path))
            return;
    }
    showOpened(InvoiceOpening::open(InvoiceOpening::Request::file(path)));
}

bool TfrmTolvexMain::showOpened(const OpenedInvoice &opened)
{
    // A new invoice, the content and its name: computed once, at the end.
    InvoiceDocument::TotalsBatch batch(m_document);
    startNewInvoice();
    // A file that failed part way still shows what was read before the failure.
    m_document.load(opened.content, opened.records, command(Command::actPersianLetters)->isChecked());
    if (!opened.error.isEmpty()) {
        batch.end();
        m_messages->showError(opened.error);
        return false;
    }
    const bool fromFile = opened.from == OpenedInvoice::From::File;
    m_document.setCurrentFile(fromFile ? opened.path : QString());
    if (!fromFile)
        m_archivedFrom = opened.path;
    setWindowTitle(kCaptionPrefix + opened.title);
    CalcAll();
    batch.end();
    m_document.setModified(false);
    if (fromFile)
        AddtoRecent(opened.path);
    else
        m_messages->showInformation(opened.notice);
    return true;
}

void TfrmTolvexMain::txtimgArmLeftButtonClick()
{
    const QString picture = m_messages->askPictureFile(kPictureTitle, kPictureFilter);
    if (!picture.isEmpty())
        txtimgArm->setText(picture);
}
