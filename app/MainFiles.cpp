#include "TfrmTolvexMain.h"

#include "IniFile.h"
#include "InvoiceGrid.h"
#include "PersianText.h"
#include "PropertyStore.h"
#include "Ribbon.h"
#include "RibbonAppMenu.h"
#include "TKVCalendarEdit.h"
#include "Totals.h"
#include "UserMessages.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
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

// The line under the failure message: the file and why it could not be read.
QString openReason(const QString &path, const QString &reason)
{
    return QStringLiteral("پرونده «%1» خوانده نشد: %2.").arg(PersianText::displayPath(path), reason);
}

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
    auto textOf = [](QLineEdit *edit) {
        return std::pair{
            std::function<QString()>([edit] { return edit->text(); }),
            std::function<void(const QString &)>([edit](const QString &text) { edit->setText(text); })};
    };
    auto key = [](const QObject *component, const char *property) {
        return component->objectName() + QLatin1Char('.') + QLatin1String(property);
    };

    rzprprtystr1 = std::make_unique<PropertyStore>(QStringLiteral("Defaults"), m_settings.get());
    for (QLineEdit *edit : {txtimgArm, edtAdr, edtCustName, edtCompany}) {
        auto [get, set] = textOf(edit);
        rzprprtystr1->addText(key(edit, "Text"), get, set);
    }
    rzprprtystr1->addText(
        key(cmbPriceUnit, "Text"), [this] { return cmbPriceUnit->currentText(); },
        [this](const QString &text) { cmbPriceUnit->setEditText(text); });
    for (QSpinBox *spin : {spnBotton, spnLeft, spnRight, spnTop}) {
        rzprprtystr1->addInteger(
            key(spin, "Value"), [spin] { return spin->value(); },
            [spin](int value) { spin->setValue(value); });
    }
    for (const char *name : {"actAutoCorrect", "actAutoMulti", "actPersianLetters", "actPersianDigits"}) {
        QAction *toggle = action(QString::fromLatin1(name));
        rzprprtystr1->addBoolean(
            key(toggle, "Checked"), [toggle] { return toggle->isChecked(); },
            [toggle](bool on) { toggle->setChecked(on); });
    }

    PropertyActive = std::make_unique<PropertyStore>(QStringLiteral("Actives"), m_settings.get());
    auto [getNumber, setNumber] = textOf(edtNumber);
    PropertyActive->addText(key(edtNumber, "Text"), getNumber, setNumber);

    PropertyRecents = std::make_unique<PropertyStore>(QStringLiteral("Recents"), m_settings.get());
    PropertyRecents->addStringList(
        key(lstRecents, "Items"), [this] { return recentFiles(); },
        [this](const QStringList &items) {
            lstRecents->clear();
            lstRecents->addItems(items);
        });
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
    const qsizetype at = files.lastIndexOf(name);
    if (!name.isEmpty() && at < 0)
        files.append(name);
    if (at >= 0) {
        files.removeAt(at);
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
    saveStore(*PropertyRecents);
}

void TfrmTolvexMain::rbn1RecentItemClick(const QString &FileName)
{
    OpenTolvex(FileName);
}

void TfrmTolvexMain::actSetDefaultExecute()
{
    saveStore(*rzprprtystr1);
}

void TfrmTolvexMain::acNewExecute()
{
    m_document.resetItems();
    m_grid->selectItemRows(0, 0);
    PropertyActive->Load();
    // A number saved with Persian digits counts on as well.
    if (const auto number = Totals::intTextValue(PersianText::withAsciiDigits(edtNumber->text())))
        edtNumber->setText(QString::number(qint64(*number) + 1));
    // A new invoice has no discount, costs or status of the last one.
    edtRO1->setText(QStringLiteral("0"));
    edtRO2->setText(QStringLiteral("0"));
    edtRO3->setText(QStringLiteral("-"));
    m_document.setCurrentFile(QString());
    m_document.setModified(false);
    // Once figures have been shown, they are brought in line with the empty invoice.
    if (m_totalsShown)
        CalcAll();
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
    QString name = edtDate->GetDate().replace(QLatin1Char('/'), QLatin1Char('-')) + QLatin1Char('-') +
                   edtCustName->text();
    // A separator in the customer's name would point into another folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
    return name;
}

InvoiceContent TfrmTolvexMain::invoiceContent()
{
    // What is being typed in a cell belongs to the invoice too.
    m_grid->commitEdit();
    InvoiceContent content;
    content.customerName = edtCustName->text();
    content.address = edtAdr->text();
    content.number = edtNumber->text();
    content.date = edtDate->GetDate();
    content.company = edtCompany->text();
    content.discount = edtRO1->text();
    content.costs = edtRO2->text();
    content.status = edtRO3->text();
    content.notes = memNote->toPlainText();
    for (const InvoiceItem &item : m_document.items()->items()) {
        content.items.append({item.cells[0], item.cells[1], item.cells[2], item.cells[3], item.cells[4]});
    }
    return content;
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
    const InvoiceContent content = invoiceContent();
    QString error;
    if (!InvoiceFile::saveToFile(target, content, &error)) {
        m_messages->showError(
            kFailure + QLatin1Char('\n') +
            QStringLiteral("پرونده «%1» ذخیره نشد: %2.").arg(PersianText::displayPath(target), error));
        return false;
    }
    m_document.setCurrentFile(target);
    m_document.setModified(false);
    saveStore(*PropertyActive);
    AddtoRecent(target);
    // The save stands; the user learns once which typed characters the file could not keep.
    const QString notice = InvoiceFile::lostCharactersNotice(InvoiceFile::lostCharacters(content));
    if (!notice.isEmpty())
        m_messages->showInformation(notice);
    return true;
}

void TfrmTolvexMain::showContent(const InvoiceContent &stored, int records)
{
    // Files keep the code page's yeh and kaf; the screen shows the Persian forms when asked.
    InvoiceContent content = stored;
    if (action(QStringLiteral("actPersianLetters"))->isChecked()) {
        for (QString *text :
             {&content.customerName, &content.company, &content.address, &content.status, &content.notes})
            *text = PersianText::withPersianLetters(*text);
        for (auto &cells : content.items) {
            cells[0] = PersianText::withPersianLetters(cells[0]);
            cells[4] = PersianText::withPersianLetters(cells[4]);
        }
    }
    if (records >= 1) {
        edtNumber->setText(content.number);
        edtDate->SetDate(content.date);
        edtCompany->setText(content.company);
        edtCustName->setText(content.customerName);
        edtAdr->setText(content.address);
    }
    if (records >= 2) {
        edtRO1->setText(content.discount);
        edtRO2->setText(content.costs);
        edtRO3->setText(content.status);
        memNote->setPlainText(content.notes);
        QList<InvoiceItem> items;
        items.reserve(content.items.size());
        for (const auto &cells : content.items) {
            InvoiceItem item;
            item.cells = {cells[0], cells[1], cells[2], cells[3], cells[4]};
            items.append(item);
        }
        m_document.items()->setItems(items);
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
    acNewExecute();
    InvoiceContent content;
    int records = 0;
    QString error;
    const bool read = InvoiceFile::loadFromFile(path, content, &records, &error);
    showContent(content, records);
    if (!read) {
        m_messages->showError(kFailure + QLatin1Char('\n') + openReason(path, error));
        return;
    }
    m_document.setCurrentFile(path);
    setWindowTitle(kCaptionPrefix + path);
    CalcAll();
    m_document.setModified(false);
    AddtoRecent(path);
}

void TfrmTolvexMain::txtimgArmLeftButtonClick()
{
    const QString picture = m_messages->askPictureFile(kPictureTitle, kPictureFilter);
    if (!picture.isEmpty())
        txtimgArm->setText(picture);
}
