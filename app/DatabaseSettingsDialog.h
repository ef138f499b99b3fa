#pragma once

#include <QDialog>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QToolButton;
class UserMessages;

// Where invoices are filed: the embedded database needs nothing; a PostgreSQL server is named
// by host, port, database and user, with the connection options of its URL. The password is
// never asked for or written here: it comes from the user's PostgreSQL password file. The
// fields keep the object names the settings file's keys are built from, so the window that
// owns the dialog stores them with its other settings.
class DatabaseSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DatabaseSettingsDialog(UserMessages *messages, QWidget *parent = nullptr);

    bool usesServer() const;
    // The server's URL as the fields name it; empty for the embedded database.
    QString archiveUrl() const;

Q_SIGNALS:
    // A choice was made, a text or number finished, a root certificate chosen, or the dialog
    // closed: the archive the fields name may have changed.
    void settingsChanged();
    // «آزمودن اتصال»: the user asks to reach the archive the fields name.
    void connectionTestRequested();

private:
    void addServerFields(QFormLayout *form);
    void addConnectionOptions(QFormLayout *form);
    void addButtons(QFormLayout *form);
    void reportEveryChange();
    // The server's fields take typing only while a server is chosen.
    void enableServerFields();
    void chooseRootCertificate();

    UserMessages *m_messages;
    QComboBox *m_kindBox = nullptr;          // cmbDatabase
    QLineEdit *m_hostEdit = nullptr;         // edtDbHost
    QSpinBox *m_portBox = nullptr;           // spnDbPort
    QLineEdit *m_databaseEdit = nullptr;     // edtDbName
    QLineEdit *m_userEdit = nullptr;         // edtDbUser
    QComboBox *m_sslModeBox = nullptr;       // cmbDbSslMode
    QLineEdit *m_rootCertEdit = nullptr;     // edtDbSslRootCert
    QToolButton *m_rootCertButton = nullptr; // btnDbSslRootCert
    QSpinBox *m_timeoutBox = nullptr;        // spnDbTimeout
    QLineEdit *m_appNameEdit = nullptr;      // edtDbAppName
};
