#include "services/InvoiceSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The saved defaults read from options.ini as the command line reads them, and the print
// choices made from them, which the window makes from the same reading.

class TestInvoiceSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    int m_files = 0;

    QString settingsWith(const QByteArray &text)
    {
        const QString path = m_folder.filePath(QString("options-%1.ini").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
    }

    void savedDefaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("logo");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<bool>("autoMultiply");
        QTest::addColumn<bool>("persianLetters");
        QTest::addColumn<bool>("persianDigits");
        QTest::addColumn<bool>("pageTotals");
        QTest::addColumn<QList<double>>("margins"); // top, bottom, left, right

        const QList<double> fives{5, 5, 5, 5};
        QTest::newRow("nothing saved") << QByteArray() << ""
                                       << "" << true << true << false << false << fives;
        QTest::newRow("everything saved")
            << QByteArray(
                   "\xEF\xBB\xBF[Defaults]\r\ntxtimgArm.Text=/home/u/logo.png\r\ncmbPriceUnit.Text=ریال\r\n"
                   "spnBotton.Value=12\r\nspnLeft.Value=-3\r\nspnRight.Value=0\r\nspnTop.Value=20\r\n"
                   "actAutoMulti.Checked=False\r\nactPersianLetters.Checked=False\r\n"
                   "actPersianDigits.Checked=True\r\nactPageTotals.Checked=True\r\n")
            << "/home/u/logo.png"
            << "ریال" << false << false << true << true << QList<double>{20, 12, -3, 0};
        // Keys and words are read without regard to case, as the window reads them.
        QTest::newRow("lower case")
            << QByteArray("[defaults]\nactpersiandigits.checked=true\nactAutoMulti.Checked=false\n") << ""
            << "" << false << true << true << false << fives;
        // Anything but False leaves a switch that starts on, on; anything but True one that starts off, off.
        QTest::newRow("other words")
            << QByteArray("[Defaults]\nactAutoMulti.Checked=No\nactPersianLetters.Checked=0\n"
                          "actPersianDigits.Checked=1\nactPageTotals.Checked=Yes\n")
            << ""
            << "" << true << true << false << false << fives;
        // A margin saved as something else than a whole number counts as 0 mm; one not saved is 5.
        QTest::newRow("margins not whole numbers")
            << QByteArray("[Defaults]\nspnTop.Value=abc\nspnBotton.Value=\nspnLeft.Value=۷\n") << ""
            << "" << true << true << false << false << QList<double>{0, 0, 0, 5};
        // The same keys in another section are other settings.
        QTest::newRow("another section")
            << QByteArray("[Actives]\nspnTop.Value=9\nactPageTotals.Checked=True\n") << ""
            << "" << true << true << false << false << fives;
    }
    void savedDefaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, logo);
        QFETCH(QString, currency);
        QFETCH(bool, autoMultiply);
        QFETCH(bool, persianLetters);
        QFETCH(bool, persianDigits);
        QFETCH(bool, pageTotals);
        QFETCH(QList<double>, margins);
        const QString path = settingsWith(ini);
        QVERIFY(!path.isEmpty());

        const InvoiceDefaults defaults = InvoiceSettings::readFile(path);
        QCOMPARE(defaults.logo, logo);
        QCOMPARE(defaults.currency, currency);
        QCOMPARE(defaults.autoMultiply, autoMultiply);
        QCOMPARE(defaults.persianLetters, persianLetters);
        QCOMPARE(defaults.persianDigits, persianDigits);
        QCOMPARE(defaults.pageTotals, pageTotals);
        QCOMPARE((QList<double>{defaults.margins.top, defaults.margins.bottom, defaults.margins.left,
                                defaults.margins.right}),
                 margins);

        // The print choices carry the page and logo asked for, and the rest from the defaults.
        const PrintChoices choices = InvoiceSettings::printChoices(defaults, false, "/other/logo.png");
        QVERIFY(!choices.a4);
        QCOMPARE(choices.logo, "/other/logo.png");
        QCOMPARE(choices.persianLetters, persianLetters);
        QCOMPARE(choices.persianDigits, persianDigits);
        QCOMPARE(choices.pageTotals, pageTotals);
        QCOMPARE((QList<double>{choices.margins.top, choices.margins.bottom, choices.margins.left,
                                choices.margins.right}),
                 margins);
    }

    // A settings file that cannot be read gives the defaults, and is left as it was.
    void unreadableFileGivesTheDefaults()
    {
        const QString folder = m_folder.filePath("a-folder.ini");
        QVERIFY(QDir().mkdir(folder));
        const InvoiceDefaults defaults = InvoiceSettings::readFile(folder);
        QVERIFY(defaults.persianLetters && defaults.autoMultiply && !defaults.persianDigits);
        QCOMPARE(defaults.margins.top, 5.0);
        QVERIFY(QFileInfo(folder).isDir());

        const QString missing = m_folder.filePath("missing/options.ini");
        QCOMPARE(InvoiceSettings::readFile(missing).margins.left, 5.0);
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceSettings)
#include "tst_invoicesettings.moc"
