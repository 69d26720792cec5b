// The message box function, the wait cursor and the error handler of the application object.
#include "DialogDriver.h"
#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "fb/Errors.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <stdexcept>

using testsupport::DialogDriver;

namespace {

// Throws from its event handler whatever it was told to.
class Thrower : public QObject {
public:
    QString kind;
    int handled = 0;

protected:
    void customEvent(QEvent *) override
    {
        ++handled;
        if (kind == QLatin1String("server"))
            throw fb::ServerError(QStringLiteral("Сервер не отвечает"), 335544721, -902, QStringLiteral("08006"), {335544721});
        if (kind == QLatin1String("lost"))
            throw fb::ServerError(QStringLiteral("Error reading data from the connection."), 335544726, -902,
                                  QStringLiteral("08006"), {335544726});
        if (kind == QLatin1String("client"))
            throw fb::ClientError(QStringLiteral("Символ «≤» нельзя записать в базу"));
        if (kind == QLatin1String("std"))
            throw std::runtime_error("Нет места на диске");
        if (kind == QLatin1String("other"))
            throw 42;
    }
};

} // namespace

class TestApp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::setTitle(QStringLiteral("ВЕЛТ - Проверка")); }

    void messageBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("names");

        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("yes gives 6") << "Удалить \"Тема\"?" << "Внимание!" << int(QMessageBox::Question) << yesNo
                                     << int(QMessageBox::Yes) << 6 << QStringList{"Yes", "No"};
        QTest::newRow("no gives 7") << "Удалить?" << "Внимание!" << int(QMessageBox::Critical) << yesNo
                                    << int(QMessageBox::No) << 7 << QStringList{"Yes", "No"};
        QTest::newRow("ok gives 1") << "Готово" << "Сообщение" << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                    << int(QMessageBox::Ok) << 1 << QStringList{"Ok"};
        QTest::newRow("cancel gives 2") << "Продолжить?" << "Внимание" << int(QMessageBox::Warning)
                                        << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel) << 2
                                        << QStringList{"Ok", "Cancel"};
        QTest::newRow("markup stays literal") << "Тема <b>жирная</b> &amp; <i>x</i>" << "" << int(QMessageBox::Information)
                                              << int(QMessageBox::Ok) << int(QMessageBox::Ok) << 1 << QStringList{"Ok"};
        QTest::newRow("escape on yes/no is no") << "Удалить?" << "Внимание!" << int(QMessageBox::Question) << yesNo
                                                << 0 << 7 << QStringList{"Yes", "No"};
    }

    void messageBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, press);
        QFETCH(int, result);
        QFETCH(QStringList, names);

        DialogDriver driver;
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        driver.handleNext([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            format = box->textFormat();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                shown = label->textFormat() == Qt::PlainText ? label->text() : QString();
            if (press)
                box->button(QMessageBox::StandardButton(press))->click();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        const int r = app::messageBox(text, caption, QMessageBox::Icon(icon), QMessageBox::StandardButtons(buttons));
        QCOMPARE(r, result);
        QCOMPARE(driver.count(), 1);
        const auto seen = driver.last();
        QCOMPARE(seen.className, QStringLiteral("QMessageBox"));
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.caption, caption);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, names);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
    }

    void waitCursor()
    {
        QVERIFY(!QApplication::overrideCursor());
        try {
            app::WaitCursor wait;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            throw std::runtime_error("fails half-way");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!QApplication::overrideCursor());
    }

    void errorsStopAtTheEventLoop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("server error") << "server" << "Сервер не отвечает";
        QTest::newRow("lost connection") << "lost"
                                         << "Потеряна связь с сервером базы данных. Подключитесь заново.\n"
                                            "Error reading data from the connection.";
        QTest::newRow("client error") << "client" << "Символ «≤» нельзя записать в базу";
        QTest::newRow("standard exception") << "std" << "Нет места на диске";
        QTest::newRow("anything else") << "other" << "Неизвестная ошибка";
    }

    void errorsStopAtTheEventLoop()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        DialogDriver driver;
        Thrower t;
        t.kind = kind;
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        QVERIFY(driver.waitFor(1));
        QCOMPARE(driver.last().caption, QStringLiteral("ВЕЛТ - Проверка"));
        QCOMPARE(driver.last().text, text);
        QCOMPARE(driver.last().icon, QMessageBox::Critical);
        QCOMPARE(driver.last().buttons, QStringList{"Ok"});
        // The loop goes on delivering events.
        t.kind.clear();
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        QTRY_COMPARE(t.handled, 2);
        QCOMPARE(driver.count(), 1);
    }

    // A click handler that throws: the box appears, the button keeps working.
    void errorFromAClickHandler()
    {
        DialogDriver driver;
        QPushButton button(QStringLiteral("Удалить"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, &button, [&] {
            ++clicks;
            throw fb::ClientError(QStringLiteral("Нельзя удалить"));
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(driver.waitFor(1));
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(driver.waitFor(2));
        QCOMPARE(clicks, 2);
        QCOMPARE(driver.seen().at(1).text, QStringLiteral("Нельзя удалить"));
    }
};

int main(int argc, char **argv)
{
    app::Application application(argc, argv);
    TestApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
