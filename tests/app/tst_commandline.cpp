#include "app/CommandLine.h"

#include <QProcess>
#include <QtTest>

using CommandLine::Kind;

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classify_data();
    void classify();
    void process_data();
    void process();

private:
    QTemporaryDir m_output;
};

void TestCommandLine::classify_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("kind");

    QTest::newRow("nothing") << QStringList{} << int(Kind::Window);
    QTest::newRow("file") << QStringList{"a.KVT"} << int(Kind::Window);
    QTest::newRow("stdin dash is a file") << QStringList{"-"} << int(Kind::Window);
    QTest::newRow("qt option with value")
        << QStringList{"-platform", "offscreen", "a.KVT"} << int(Kind::Window);
    QTest::newRow("qt option, two dashes, =") << QStringList{"--style=Fusion"} << int(Kind::Window);
    QTest::newRow("qt flag") << QStringList{"-reverse"} << int(Kind::Window);
    // The value of a toolkit option is not an option of ours, even when it starts with a dash.
    QTest::newRow("qt option value with dash") << QStringList{"-qwindowtitle", "-x-"} << int(Kind::Window);
    QTest::newRow("help") << QStringList{"--help"} << int(Kind::Help);
    QTest::newRow("short help") << QStringList{"-h"} << int(Kind::Help);
    QTest::newRow("version") << QStringList{"--version", "ignored"} << int(Kind::Version);
    QTest::newRow("export") << QStringList{"--export", "pdf", "a", "b"} << int(Kind::Export);
    QTest::newRow("unknown long") << QStringList{"--bogus"} << int(Kind::Error);
    QTest::newRow("unknown after file") << QStringList{"a.KVT", "-x"} << int(Kind::Error);
    QTest::newRow("export not first") << QStringList{"a.KVT", "--export"} << int(Kind::Error);
}

void TestCommandLine::classify()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, kind);
    const CommandLine::Decision decision = CommandLine::classify(arguments);
    QCOMPARE(int(decision.kind), kind);
    QCOMPARE(decision.message.isEmpty(), kind != int(Kind::Error));
    QVERIFY(!decision.message.contains(QLatin1Char('\n')));
}

void TestCommandLine::process_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("help") << QStringList{"--help"} << 0 << QString("tolvex --export") << QString();
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QString("تولوکس نسخه %1\nTolvex %1\n").arg(QStringLiteral(TOLVEX_VERSION))
                             << QString();
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << 2 << QString()
                             << QString("tolvex: unknown option '--frobnicate' (try --help)\n");
    QTest::newRow("bad export") << QStringList{"--export", "doc", "a", "b"} << 2 << QString()
                                << QString("unknown export format 'doc'");
    // A batch job's log holds only the program's own lines, whatever Qt would say.
    QTest::newRow("export without a desktop session")
        << QStringList{"--export", "pdf", QFINDTESTDATA("../../examples/sample.KVT"),
                       m_output.filePath("out.pdf")}
        << 0 << QString() << QString();
}

void TestCommandLine::process()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // No display at all: help, version and errors must still answer.
    QProcess tolvex;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("XDG_CONFIG_HOME", m_output.filePath("config"));
    tolvex.setProcessEnvironment(environment);
    tolvex.start(QStringLiteral(TOLVEX_BINARY), arguments);
    QVERIFY(tolvex.waitForFinished(30000));
    QCOMPARE(tolvex.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tolvex.exitCode(), exitCode);
    const QString stdoutText = QString::fromUtf8(tolvex.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(tolvex.readAllStandardError());
    QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
    if (exitCode == 2)
        QCOMPARE(stderrText.count(QLatin1Char('\n')), 1);
    else
        QVERIFY(stderrText.isEmpty());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
