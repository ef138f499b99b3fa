/*
 * Builds the form that picks the embedded database or a PostgreSQL server and turns its fields
 * into the archive's URL. The dialog keeps no copy of the settings: archiveUrl reads the widgets
 * each time, and settingsChanged tells the owner when to read again, while connectionTestRequested
 * leaves the test itself to the owner. The constructor must create every field before
 * enableServerFields and reportEveryChange, which reach them through the member pointers.
 */
#include "app/DatabaseSettingsDialog.h"

#include "archive/ServerAddress.h"
#include "core/UserMessages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

DatabaseSettingsDialog::DatabaseSettingsDialog(UserMessages *messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("dlgDatabase"));
    setWindowTitle(QStringLiteral("پایگاه داده بایگانی"));
    setLayoutDirection(Qt::RightToLeft);
    auto *form = new QFormLayout(this);
    addServerFields(form);
    addConnectionOptions(form);
    auto *note = new QLabel(QStringLiteral("گذرواژه در این برنامه نوشته نمی شود؛ آن را در پرونده گذرواژه "
                                           "PostgreSQL کاربر (pgpass) بگذارید."));
    note->setWordWrap(true);
    form->addRow(note);
    addButtons(form);
    // Switching between embedded and server enables or disables the server's fields.
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, &DatabaseSettingsDialog::enableServerFields);
    // Called once directly, since the combo box starts on the embedded database without emitting a
    // change, so the server's fields start disabled.
    enableServerFields();
    // Connected last, so the values set while building emit no settingsChanged.
    reportEveryChange();
}

void DatabaseSettingsDialog::addServerFields(QFormLayout *form)
{
    m_kindBox = new QComboBox;
    m_kindBox->setObjectName(QStringLiteral("cmbDatabase"));
    // The order matters: usesServer takes the second item, index 1, as the server.
    m_kindBox->addItems({QStringLiteral("درون برنامه"), QStringLiteral("سرور PostgreSQL")});
    m_hostEdit = new QLineEdit;
    m_hostEdit->setObjectName(QStringLiteral("edtDbHost"));
    // The placeholders show the values archiveUrl puts in place of an empty host or database name.
    m_hostEdit->setPlaceholderText(QStringLiteral("localhost"));
    m_portBox = new QSpinBox;
    m_portBox->setObjectName(QStringLiteral("spnDbPort"));
    // The port is limited to 1..65535 and starts at PostgreSQL's usual 5432.
    m_portBox->setRange(1, 65535);
    m_portBox->setValue(5432);
    m_databaseEdit = new QLineEdit;
    m_databaseEdit->setObjectName(QStringLiteral("edtDbName"));
    m_databaseEdit->setPlaceholderText(QStringLiteral("tolvex"));
    m_userEdit = new QLineEdit;
    m_userEdit->setObjectName(QStringLiteral("edtDbUser"));
    // Host, database and user names are Latin text read left to right.
    for (QWidget *field : std::initializer_list<QWidget *>{m_hostEdit, m_portBox, m_databaseEdit, m_userEdit})
        field->setLayoutDirection(Qt::LeftToRight);
    m_hostEdit->setMinimumWidth(220);
    form->addRow(QStringLiteral("پایگاه داده :"), m_kindBox);
    form->addRow(QStringLiteral("میزبان :"), m_hostEdit);
    form->addRow(QStringLiteral("درگاه :"), m_portBox);
    form->addRow(QStringLiteral("نام پایگاه :"), m_databaseEdit);
    form->addRow(QStringLiteral("کاربر :"), m_userEdit);
}

void DatabaseSettingsDialog::addConnectionOptions(QFormLayout *form)
{
    // Each label names the option as a --database URL spells it, for the one who sets up the
    // server.
    m_sslModeBox = new QComboBox;
    m_sslModeBox->setObjectName(QStringLiteral("cmbDbSslMode"));
    // The modes and their default come from ServerAddress, so the box offers only what the URL
    // accepts.
    m_sslModeBox->addItems(ServerAddress::sslModes());
    m_sslModeBox->setCurrentText(ServerAddress::defaultSslMode());
    m_rootCertEdit = new QLineEdit;
    m_rootCertEdit->setObjectName(QStringLiteral("edtDbSslRootCert"));
    m_rootCertButton = new QToolButton;
    m_rootCertButton->setObjectName(QStringLiteral("btnDbSslRootCert"));
    m_rootCertButton->setText(QStringLiteral("…"));
    m_rootCertButton->setToolTip(QStringLiteral("انتخاب پرونده گواهی ریشه"));
    auto *rootCert = new QHBoxLayout;
    rootCert->addWidget(m_rootCertEdit);
    rootCert->addWidget(m_rootCertButton);
    m_timeoutBox = new QSpinBox;
    m_timeoutBox->setObjectName(QStringLiteral("spnDbTimeout"));
    // The timeout range and default come from ServerAddress too; archiveUrl compares against the
    // same default.
    m_timeoutBox->setRange(ServerAddress::kMinConnectTimeout, ServerAddress::kMaxConnectTimeout);
    m_timeoutBox->setValue(ServerAddress::kDefaultConnectTimeout);
    m_appNameEdit = new QLineEdit;
    m_appNameEdit->setObjectName(QStringLiteral("edtDbAppName"));
    for (QWidget *field :
         std::initializer_list<QWidget *>{m_sslModeBox, m_rootCertEdit, m_timeoutBox, m_appNameEdit})
        field->setLayoutDirection(Qt::LeftToRight);
    form->addRow(QStringLiteral("رمزگذاری اتصال (sslmode) :"), m_sslModeBox);
    form->addRow(QStringLiteral("گواهی ریشه (sslrootcert) :"), rootCert);
    form->addRow(QStringLiteral("انتظار اتصال به ثانیه (connect_timeout) :"), m_timeoutBox);
    form->addRow(QStringLiteral("نام برنامه در کارگزار (application_name) :"), m_appNameEdit);
    connect(m_rootCertButton, &QToolButton::clicked, this, &DatabaseSettingsDialog::chooseRootCertificate);
}

void DatabaseSettingsDialog::addButtons(QFormLayout *form)
{
    auto *buttons = new QDialogButtonBox;
    auto *connectButton = buttons->addButton(QStringLiteral("آزمودن اتصال"), QDialogButtonBox::ActionRole);
    connectButton->setObjectName(QStringLiteral("btnDbConnect"));
    // Closing accepts, and as the default button it answers Enter; the test button never closes
    // the dialog.
    auto *closeButton = buttons->addButton(QStringLiteral("بستن"), QDialogButtonBox::AcceptRole);
    closeButton->setDefault(true);
    form->addRow(buttons);
    // The dialog only reports the request; reaching the archive is the owner's work.
    connect(connectButton, &QPushButton::clicked, this, &DatabaseSettingsDialog::connectionTestRequested);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void DatabaseSettingsDialog::reportEveryChange()
{
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, &DatabaseSettingsDialog::settingsChanged);
    connect(m_sslModeBox, &QComboBox::currentIndexChanged, this, &DatabaseSettingsDialog::settingsChanged);
    // Text and numbers report on editingFinished rather than each key, so the owner does not
    // rebuild the URL while the user is still typing.
    for (QLineEdit *field : {m_hostEdit, m_databaseEdit, m_userEdit, m_rootCertEdit, m_appNameEdit})
        connect(field, &QLineEdit::editingFinished, this, &DatabaseSettingsDialog::settingsChanged);
    for (QSpinBox *field : {m_portBox, m_timeoutBox})
        connect(field, &QSpinBox::editingFinished, this, &DatabaseSettingsDialog::settingsChanged);
    // finished covers both accept and reject, so the owner reads the fields once more whichever
    // way the dialog closes.
    connect(this, &QDialog::finished, this, &DatabaseSettingsDialog::settingsChanged);
}

bool DatabaseSettingsDialog::usesServer() const
{
    return m_kindBox->currentIndex() == 1;
}

QString DatabaseSettingsDialog::archiveUrl() const
{
    // The embedded database needs no URL.
    if (!usesServer())
        return {};
    ServerAddress address;
    address.user = m_userEdit->text().trimmed();
    // A blank host becomes localhost and a blank name tolvex: with host and database empty, port
    // 5432 and user u, the URL names localhost, 5432, tolvex and u, with no sslmode or timeout
    // since both are at their defaults.
    address.host =
        m_hostEdit->text().trimmed().isEmpty() ? QStringLiteral("localhost") : m_hostEdit->text().trimmed();
    address.port = m_portBox->value();
    address.database = m_databaseEdit->text().trimmed().isEmpty() ? QStringLiteral("tolvex")
                                                                  : m_databaseEdit->text().trimmed();
    // Defaults stay out of the URL, so settings saved before these options name the same URL.
    if (m_sslModeBox->currentText() != ServerAddress::defaultSslMode())
        address.setSslMode(m_sslModeBox->currentText());
    address.setRootCertificate(m_rootCertEdit->text().trimmed());
    if (m_timeoutBox->value() != ServerAddress::kDefaultConnectTimeout)
        address.setConnectTimeout(m_timeoutBox->value());
    address.setApplicationName(m_appNameEdit->text().trimmed());
    return address.url();
}

void DatabaseSettingsDialog::enableServerFields()
{
    const bool server = usesServer();
    for (QWidget *field :
         std::initializer_list<QWidget *>{m_hostEdit, m_portBox, m_databaseEdit, m_userEdit, m_sslModeBox,
                                          m_rootCertEdit, m_rootCertButton, m_timeoutBox, m_appNameEdit})
        field->setEnabled(server);
}

void DatabaseSettingsDialog::chooseRootCertificate()
{
    const QString path = m_messages->askOpenFile(QStringLiteral("گواهی ریشه کارگزار پایگاه داده"),
                                                 QStringLiteral("گواهی‌ها|*.crt;*.pem;*.cer"));
    if (path.isEmpty())
        return;
    // setText emits no editingFinished, so the change is reported here by hand.
    m_rootCertEdit->setText(path);
    Q_EMIT settingsChanged();
}
