// The start-up guard of the testing program with real processes holding the module ids: the
// helper velt-guard-holder and the program itself, run as a user runs it. The dialog-driver plugin
// answers the warning and, where the program starts, closes its main window.
#include "ProgramGuard.h"

#include <QtTest>

class TestTestingGuard : public QObject {
    Q_OBJECT

private:
    testsupport::ProgramGuard m_guard{QStringLiteral(VELT_HOLDER_EXE), QStringLiteral(VELT_TEST_PLUGIN_DIR)};

private slots:
    void initTestCase() { QVERIFY(m_guard.isValid()); }
    void cleanup() { m_guard.releaseHolders(); }

    void start_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("refusal"); // empty: the program starts
        const QString content = QStringLiteral("Уже запущен Модуль управления контентом.\nВторой модуль запустить нельзя.");
        const QString learning = QStringLiteral("Уже запущен Модуль обучения.\nВторой модуль запустить нельзя.");
        const QString testing = QStringLiteral("Уже запущен Модуль тестирования.\nВторой модуль запустить нельзя.");
        QTest::newRow("content running") << QStringList{"VELT_K"} << content;
        QTest::newRow("learning running") << QStringList{"VELT_O"} << learning;
        QTest::newRow("testing running") << QStringList{"VELT_T"} << testing;
        QTest::newRow("content and learning: content first") << QStringList{"VELT_O", "VELT_K"} << content;
        QTest::newRow("learning and testing: learning first") << QStringList{"VELT_T", "VELT_O"} << learning;
        QTest::newRow("administration only: starts") << QStringList{"VELT_A"} << QString();
    }

    void start()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, refusal);
        QVERIFY(m_guard.hold(held));
        testsupport::verifyGuardRun(m_guard.run(QStringLiteral(VELT_TESTING_EXE)), refusal,
                                    QStringLiteral("ВЕЛТ - Модуль тестирования"));
    }
};

QTEST_MAIN(TestTestingGuard)
#include "tst_testing_guard.moc"
