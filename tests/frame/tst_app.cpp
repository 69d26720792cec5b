// The message box function, the wait cursor and the error handler of the application object.
#include "DialogDriver.h"
#include "app/Application.h"
#include "app/MessageBox.h"
#include "app/WaitCursor.h"
#include "fb/Errors.h"
#include "fb/Win1251.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <stdexcept>
#include <sys/stat.h>

using testsupport::DialogDriver;

namespace {

// Throws from its event handler whatever it was told to.
class Thrower : public QObject {
public:
    // Picks the error by name. A name that matches no branch, the empty one included, makes the
    // handler return normally.
    QString kind;
    // Counts every delivery. It goes up before any throw, so a delivery that ends in an exception
    // is counted too.
    int handled = 0;

protected:
    // QObject::event passes events of type QEvent::User and above to this method, so a test
    // triggers it by posting a bare QEvent::User.
    void customEvent(QEvent *) override
    {
        ++handled;
        // This kind and "lost" carry the same -902 and "08006". They differ in message and first
        // code alone, so the different texts expected of them cannot come from the shared values.
        if (kind == QLatin1String("server"))
            throw fb::ServerError(QStringLiteral("Сервер не отвечает"), 335544721, -902, QStringLiteral("08006"),
                                  {335544721});
        if (kind == QLatin1String("lost"))
            throw fb::ServerError(QStringLiteral("Error reading data from the connection."), 335544726, -902,
                                  QStringLiteral("08006"), {335544726});
        if (kind == QLatin1String("client"))
            throw fb::ClientError(QStringLiteral("Параметр :Code не найден"));
        // No throw is written here: the conversion itself throws, because ≤ has no place in
        // WIN1251.
        if (kind == QLatin1String("character"))
            fb::toWin1251(QStringLiteral("A ≤ 5"));
        if (kind == QLatin1String("refusal"))
            throw fb::Refusal(QStringLiteral("Запись изменена другим пользователем."));
        // The word "deadlock" must not reach the user: the table expects a Russian sentence in its
        // place.
        if (kind == QLatin1String("conflict"))
            throw fb::ServerError(QStringLiteral("deadlock"), fb::codes::update_conflict, -913, QStringLiteral("40001"),
                                  {fb::codes::update_conflict, fb::codes::concurrent_update});
        if (kind == QLatin1String("std"))
            throw std::runtime_error("Нет места на диске");
        // An int has no common base with the exceptions above, so nothing but a catch-all handler
        // can stop it.
        if (kind == QLatin1String("other"))
            throw 42;
    }
};

// The icon painted centred into a transparent square twice its size.
QImage painted(const QIcon &icon, int extent, qreal ratio, QIcon::Mode mode)
{
    // The size is in device pixels. With extent 24 and ratio 1.5 the logical square is 48 by 48
    // and the image 72 by 72.
    QImage image(QSize(2 * extent, 2 * extent) * ratio, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that the rectangle below is in logical units and still
    // covers the whole image.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory. Without the fill, two equal icons could give images
    // that differ around the arrow.
    image.fill(Qt::transparent);
    QPainter p(&image);
    icon.paint(&p, QRect(0, 0, 2 * extent, 2 * extent), Qt::AlignCenter, mode);
    // Painting has to end before the image is handed out, and p itself would live on to the end of
    // the function.
    p.end();
    return image;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot with a partner named with
// _data runs once for each row of that table, and QFETCH reads the row's values by column name and
// exact type.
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
        // The button the handler clicks, as Qt's value. 0 means no click: Escape is pressed
        // instead.
        QTest::addColumn<int>("press");
        // The function's own small numbers, not Qt's button values: QMessageBox::Yes is 0x4000 in
        // Qt, but 6 is expected here.
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("names");

        // Flags and enums go through the table as plain int, the type the columns are declared
        // with, and are cast back for the call.
        const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
        QTest::newRow("yes gives 6") << "Удалить \"Тема\"?"
                                     << "Внимание!" << int(QMessageBox::Question) << yesNo << int(QMessageBox::Yes) << 6
                                     << QStringList{"Yes", "No"};
        QTest::newRow("no gives 7") << "Удалить?"
                                    << "Внимание!" << int(QMessageBox::Critical) << yesNo << int(QMessageBox::No) << 7
                                    << QStringList{"Yes", "No"};
        QTest::newRow("ok gives 1") << "Готово"
                                    << "Сообщение" << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                    << int(QMessageBox::Ok) << 1 << QStringList{"Ok"};
        QTest::newRow("cancel gives 2") << "Продолжить?"
                                        << "Внимание" << int(QMessageBox::Warning)
                                        << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel) << 2
                                        << QStringList{"Ok", "Cancel"};
        // A label left at Qt::AutoText would take this for rich text, hide the tags and show &amp;
        // as a single &.
        QTest::newRow("markup stays literal") << "Тема <b>жирная</b> &amp; <i>x</i>"
                                              << "" << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                              << int(QMessageBox::Ok) << 1 << QStringList{"Ok"};
        // Escape has to count as No, so a confirmation dismissed from the keyboard confirms
        // nothing.
        QTest::newRow("escape on yes/no is no")
            << "Удалить?"
            << "Внимание!" << int(QMessageBox::Question) << yesNo << 0 << 7 << QStringList{"Yes", "No"};
    }

    // The call under test blocks until its box is closed, so the answer is arranged first, through
    // the driver. The handler acts on the open box and keeps what only the live widget can tell,
    // the checks follow once the call has returned.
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
        // Starts as a value the test does not accept, so a handler that never ran fails the
        // comparison with PlainText below.
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        driver.handleNext([&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            // In a lambda a failed QVERIFY leaves the lambda alone. The test function itself goes
            // on to the checks after the call.
            QVERIFY(box);
            format = box->textFormat();
            // The name Qt gives the label inside the box. If the label is missing or not plain
            // text, shown stays empty and the last comparison fails, even when the box's own text
            // is right.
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
        // The box has been answered by now, so its looks are read from the driver's record.
        const auto seen = driver.last();
        QCOMPARE(seen.className, QStringLiteral("QMessageBox"));
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.caption, caption);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, names);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
    }

    // Qt's own texts read Russian: the buttons of a confirmation and of the file dialog.
    void qtTextsInRussian()
    {
        DialogDriver driver;
        QCOMPARE(app::messageBox(QStringLiteral("Удалить?"), QStringLiteral("Внимание!"), QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No),
                 7); // escape: no
        // The names identify the buttons and stay English. The words on them are recorded apart,
        // and those are what must be translated.
        QCOMPARE(driver.last().buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(driver.last().buttonTexts, (QStringList{"Да", "Нет"}));

        QFileDialog dialog(nullptr, QStringLiteral("Выбор файла"));
        // A native dialog has no Qt button box to search, so Qt's own widget dialog is asked for.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        QStringList texts;
        driver.handleNext([&](QWidget *w) {
            if (auto *box = w->findChild<QDialogButtonBox *>())
                for (QAbstractButton *b : box->buttons())
                    texts << b->text().remove(QLatin1Char('&'));
            // exec() below returns only when the dialog is closed.
            w->close();
        });
        dialog.exec();
        // The order of the buttons depends on the platform's layout. Sorting fixes it: "Открыть"
        // comes before "Отмена" because к precedes м.
        texts.sort();
        QCOMPARE(texts, (QStringList{"Открыть", "Отмена"}));
    }

    void privateLockFolder_data()
    {
        QTest::addColumn<QString>("lock");     // FIREBIRD_LOCK before; empty: unset
        QTest::addColumn<QString>("dataHome"); // XDG_DATA_HOME, "@" standing for the temporary folder
        QTest::addColumn<QString>("expected"); // the folder in use; empty: none
        QTest::newRow("made under XDG_DATA_HOME") << ""
                                                  << "@/data"
                                                  << "@/data/velt/lock";
        QTest::newRow("without XDG_DATA_HOME: under the home") << ""
                                                               << ""
                                                               << "@/home/.local/share/velt/lock";
        // There is no @ here, so the value reaches the environment as the relative path "data".
        QTest::newRow("relative XDG_DATA_HOME is ignored") << ""
                                                           << "data"
                                                           << "@/home/.local/share/velt/lock";
        QTest::newRow("FIREBIRD_LOCK already set is kept") << "@/mine"
                                                           << "@/data"
                                                           << "@/mine";
        // The test creates "file" as an ordinary file, so no folder can be made beneath it. The
        // result must then be empty and FIREBIRD_LOCK must stay unset.
        QTest::newRow("a file in the way: none") << ""
                                                 << "@/file"
                                                 << "";
    }

    // The environment belongs to the whole process, so it is saved, changed for the one call and
    // put back before the first comparison of the results: a failed QCOMPARE returns at once and
    // would leave the changed values to the tests that follow.
    void privateLockFolder()
    {
        QFETCH(QString, lock);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        // Takes a copy, since replace() edits in place. Strings without @, such as "data" or the
        // empty one, come back unchanged.
        auto at = [&](QString s) { return s.replace(QLatin1Char('@'), tmp.path()); };
        QFile file(tmp.filePath(QStringLiteral("file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME"),
                         oldLock = qgetenv("FIREBIRD_LOCK");
        // An unset variable and an empty one both read as an empty byte array. These flags tell
        // them apart, so that an unset one is unset again afterwards.
        const bool hadData = qEnvironmentVariableIsSet("XDG_DATA_HOME"),
                   hadLock = qEnvironmentVariableIsSet("FIREBIRD_LOCK");
        // This folder is named but not created, so in the rows that fall back to the home the
        // whole path down to velt/lock has to be made by the call.
        qputenv("HOME", QFile::encodeName(tmp.filePath(QStringLiteral("home"))));
        if (dataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", QFile::encodeName(at(dataHome)));
        if (lock.isEmpty())
            qunsetenv("FIREBIRD_LOCK");
        else
            qputenv("FIREBIRD_LOCK", QFile::encodeName(at(lock)));
        const mode_t mask = ::umask(0); // a permissive umask still gives a private folder
        const QString used = app::usePrivateLockFolder();
        ::umask(mask);
        // Read before the old value is put back, to see what the call itself left in the
        // environment.
        const QString env = qEnvironmentVariable("FIREBIRD_LOCK");
        qputenv("HOME", oldHome);
        hadData ? qputenv("XDG_DATA_HOME", oldData) : qunsetenv("XDG_DATA_HOME");
        hadLock ? qputenv("FIREBIRD_LOCK", oldLock) : qunsetenv("FIREBIRD_LOCK");

        QCOMPARE(used, at(expected));
        // An unset variable reads as a null string, which equals the empty one expected where no
        // folder could be made.
        QCOMPARE(env, at(expected));
        // Left out where no folder is expected, and where the path was given beforehand and is not
        // the call's to create.
        if (!expected.isEmpty() && lock.isEmpty()) {
            // The folder and the one above it, both made here, are the user's alone.
            for (const QString &dir : {used, QFileInfo(used).absolutePath()}) {
                struct stat st;
                QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
                QVERIFY(S_ISDIR(st.st_mode));
                // The mask drops the file type and keeps the permission and special bits. Under
                // the zero umask above, a folder made with default permissions would come out as
                // 0777.
                QCOMPARE(st.st_mode & 07777, mode_t(0700));
            }
        }
        // With FIREBIRD_LOCK given, nothing may be created under the data folder either.
        if (!lock.isEmpty())
            QVERIFY(!QFileInfo::exists(at(dataHome)));
    }

    void waitCursor()
    {
        // The last check means something only if no override cursor was left over from before.
        QVERIFY(!QApplication::overrideCursor());
        try {
            // Stack unwinding destroys this object before the catch block is entered, so the
            // cursor must be back even though the block never reaches its end.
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
        QTest::addColumn<QString>("caption");
        // Every error under one of the programs' captions, the engine's in Russian words alone.
        QTest::newRow("server does not answer")
            << "server"
            << "Сервер базы данных не отвечает.\nПроверьте, что сервер запущен и доступен по сети."
            << "Ошибка сервера";
        QTest::newRow("lost connection") << "lost"
                                         << "Потеряна связь с сервером базы данных. Подключитесь заново."
                                         << "Ошибка сервера";
        QTest::newRow("client error") << "client"
                                      << "Параметр :Code не найден"
                                      << "Ошибка клиента базы данных";
        QTest::newRow("standard exception") << "std"
                                            << "Нет места на диске"
                                            << "Ошибка";
        QTest::newRow("anything else") << "other"
                                       << "Неизвестная ошибка"
                                       << "Ошибка";
        // Our own refusals are captioned as the forms' checks are.
        QTest::newRow("a character WIN1251 lacks")
            << "character"
            << "Символ «≤» (U+2264) нельзя записать в базу данных: его нет в кодировке WIN1251"
            << "Ошибка";
        QTest::newRow("a row another user changed") << "refusal"
                                                    << "Запись изменена другим пользователем."
                                                    << "Ошибка";
        QTest::newRow("a row another user is changing")
            << "conflict"
            << "Запись изменяется другим пользователем. Повторите попытку позже."
            << "Ошибка";
    }

    // One event makes the handler throw, a second one is delivered quietly. Together they show
    // that the error ends in exactly one box and that the loop survives it.
    void errorsStopAtTheEventLoop()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        DialogDriver driver;
        Thrower t;
        t.kind = kind;
        // Posted, not sent, so the handler runs from the event loop while waitFor is waiting, not
        // from a direct call in this function.
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        QVERIFY(driver.waitFor(1));
        QFETCH(QString, caption);
        QCOMPARE(driver.last().caption, caption);
        QCOMPARE(driver.last().text, text);
        QCOMPARE(driver.last().icon, QMessageBox::Critical);
        QCOMPARE(driver.last().buttons, QStringList{"Ok"});
        // The loop goes on delivering events.
        t.kind.clear();
        QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
        // 2, because the throwing delivery was counted as well. The macro keeps the event loop
        // running until the value is reached or time runs out.
        QTRY_COMPARE(t.handled, 2);
        // Still the first box: the quiet delivery must not bring up another.
        QCOMPARE(driver.count(), 1);
    }

    // The extension arrows are read from their images late, but are the base style's icons: the
    // same sizes and the same pixels, asked for or painted, at normal and higher density.
    void extensionArrows_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qreal>("ratio");
        const int menuBar = QStyle::SP_ToolBarHorizontalExtensionButton;
        const int toolBar = QStyle::SP_ToolBarVerticalExtensionButton;
        QTest::newRow("menu bar") << menuBar << 16 << int(QIcon::Normal) << 1.0;
        QTest::newRow("menu bar, disabled") << menuBar << 16 << int(QIcon::Disabled) << 1.0;
        QTest::newRow("menu bar, double density") << menuBar << 16 << int(QIcon::Normal) << 2.0;
        QTest::newRow("tool bar, large") << toolBar << 32 << int(QIcon::Normal) << 1.0;
        // The fractional case: 24 logical pixels at ratio 1.5 are 36 device pixels.
        QTest::newRow("tool bar, density 1.5") << toolBar << 24 << int(QIcon::Active) << 1.5;
    }

    void extensionArrows()
    {
        QFETCH(int, which);
        QFETCH(int, extent);
        QFETCH(int, mode);
        QFETCH(qreal, ratio);
        auto *style = qobject_cast<QProxyStyle *>(QApplication::style());
        // The cast gives null if the installed style is not a proxy, and baseStyle() below needs
        // one.
        QVERIFY(style);
        const auto sp = QStyle::StandardPixmap(which);
        const auto m = QIcon::Mode(mode);
        const QSize size(extent, extent);
        const QIcon late = style->standardIcon(sp);
        const QIcon base = style->baseStyle()->standardIcon(sp);
        // Two null icons would agree in every comparison that follows, so both are first shown to
        // hold something.
        QVERIFY(!base.isNull());
        QVERIFY(!late.isNull());
        QCOMPARE(late.availableSizes(m), base.availableSizes(m));
        QCOMPARE(late.actualSize(size, m), base.actualSize(size, m));
        const QPixmap a = late.pixmap(size, ratio, m);
        const QPixmap b = base.pixmap(size, ratio, m);
        // Image equality compares the contents and not the pixel ratio, so the ratio is checked
        // separately.
        QCOMPARE(a.devicePixelRatio(), b.devicePixelRatio());
        QCOMPARE(a.toImage(), b.toImage());
        // Painting takes another way through the icon than asking for a pixmap. The square twice
        // the icon's size also reveals a wrong position or scale.
        QCOMPARE(painted(late, extent, ratio, m), painted(base, extent, ratio, m));
    }

    // The one a menu bar gets as it is built.
    void menuBarArrow()
    {
        QMenuBar bar;
        // The bar makes its extension button while it is constructed, so the button is found
        // although the bar is never shown or filled.
        auto *button = bar.findChild<QToolButton *>();
        QVERIFY(button);
        const QIcon base = qobject_cast<QProxyStyle *>(QApplication::style())
                               ->baseStyle()
                               ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QCOMPARE(button->icon().pixmap(16).toImage(), base.pixmap(16).toImage());
    }

    // A click handler that throws: the box appears, the button keeps working.
    void errorFromAClickHandler()
    {
        // The exception here starts inside Qt's handling of the mouse release, deeper than in a
        // plain event handler. The second click shows that the button was not left pressed or
        // dead.
        DialogDriver driver;
        QPushButton button(QStringLiteral("Удалить"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, &button, [&] {
            // Counted before the throw, so the total shows that the handler really ran twice.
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
        // Index 1 is the box of the second click.
        QCOMPARE(driver.seen().at(1).text, QStringLiteral("Нельзя удалить"));
    }
};

// Written out in place of QTEST_MAIN, which would create a plain QApplication: the tests need
// app::Application, whose error handling and style they check.
int main(int argc, char **argv)
{
    // Has to exist before any widget is built, and outlives the test object declared after it.
    app::Application application(argc, argv);
    TestApp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
