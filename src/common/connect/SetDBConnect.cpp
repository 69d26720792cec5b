/*
 * Lets the user point one base at a connection string, try it and keep it. The recent menu is
 * filled from the INI file and the line from the live fb::Database; picking a recent item only
 * fills the line. The test puts the string into that same shared database object and connects
 * through connectionHost. After a success the string that was current before moves to the top of
 * the menu, and writeIni() stores the database's string and the menu together. The menu's actions
 * are the single holder of the recent list while the dialog lives.
 */
#include "common/connect/SetDBConnect.h"

#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "fb/Database.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A sample server name for the examples of remote connection strings.
const QString SampleServer = QStringLiteral("srv-velt");

// A caption shown as it is: "&" would otherwise mark a shortcut letter.
QString menuText(const QString &caption)
{
    QString text = caption;
    // "A&B" becomes "A&&B", which the menu draws as "A&B".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

QString DbConnectDialog::iniWriteErrorText()
{
    return QStringLiteral("Невозможно записать параметры настройки в INI файл.\nВозможно диск защищен от записи.");
}

DbConnectDialog::DbConnectDialog(const Kind &kind, QWidget *parent)
    : PathDialog({QSize(530, 470),
                  "DBConnString",
                  QStringLiteral("Проверить подключение к БД"),
                  QStringLiteral("fdb"),
                  {QStringLiteral("FDB файлы (*.fdb *.FDB)"), QStringLiteral("Все файлы (*)")}},
                 parent),
      m_kind(kind)
{
    setWindowTitle(QStringLiteral("Подключение к базе данных"));
    DBConnString = pathLine();

    Label2 = new QLabel(m_kind.label, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(DBConnString);
    addAbovePath(Label2);

    bBaseList = namedButton("bBaseList", QStringLiteral(">>"), QStringLiteral("Последние открытые БД"), this);
    bBaseList->setFixedWidth(32);
    bBaseList->setAutoDefault(false);
    // The button has no clicked handler: eventFilter() opens the list on the mouse press.
    bBaseList->installEventFilter(this);
    pathRow()->addWidget(bBaseList);
    // The recent list comes right after the line it fills.
    setTabOrder(DBConnString, bBaseList);
    setTabOrder(bBaseList, btnOpen);

    pmBaseList = new QMenu(this);
    pmBaseList->setObjectName(QStringLiteral("pmBaseList"));

    // Comes last because it fills the path line, the menu and the help, which must exist by then.
    FormCreate();
}

DbConnectDialog::~DbConnectDialog() = default;

fb::Database *DbConnectDialog::Database() const
{
    // Null while no connection host is set; callers have to check.
    return connectionHost ? connectionHost->databaseOf(m_kind.kind) : nullptr;
}

QAction *DbConnectDialog::newItem(const QString &caption)
{
    auto *item = new QAction(menuText(caption), pmBaseList);
    // The raw caption is kept as data because the visible text may hold doubled "&". RecentList(),
    // ItemClick() and the duplicate search read the data, not the text.
    item->setData(caption);
    connect(item, &QAction::triggered, this, [this, item] { ItemClick(item); });
    return item;
}

void DbConnectDialog::FormCreate()
{
    app::IniFile ini(moduleState.IniFileName);
    ini.load(); // unreadable reads as empty
    // Reads Name1 to Name4 in order, most recent first. The plain Name key is not read here: it
    // holds the current string, which the line takes from the database object.
    for (int i = 1; i <= 4; ++i)
        pmBaseList->addAction(newItem(ini.value(m_kind.section, QStringLiteral("Name") + QString::number(i))));

    if (fb::Database *db = Database())
        DBConnString->setText(db->connectionString());

    const QStringList help = {
        QStringLiteral("   Для подключения к базе данных (БД), необходимо указать имя сервера и локальный путь к БД "
                       "на сервере или имя сервера и алиас БД (алиас должен быть прописан на сервере дополнительно "
                       "администратором БД)."),
        QString(),
        QStringLiteral("   Для удаленного подключения:"),
        QStringLiteral("имя-сервера:/путь-файловой-системы/файл-базы-данных"),
        m_kind.orLine,
        QStringLiteral("имя-сервера:алиас"),
        QString(),
        QStringLiteral("   Например:"),
        SampleServer + QStringLiteral(":/home/username/base/velt.fdb"),
        QStringLiteral("   или"),
        SampleServer + QStringLiteral(":velt"),
        QString(),
        QStringLiteral("   Для локального подключения:"),
        QStringLiteral("/путь-файловой-системы/файл-базы-данных"),
        QStringLiteral("   или"),
        QStringLiteral("localhost:/путь-файловой-системы/файл-базы-данных"),
        QString(),
        QStringLiteral("   Например:"),
        QStringLiteral("/home/username/base/velt.fdb"),
        QStringLiteral("   или"),
        QStringLiteral("localhost:/home/username/base/velt.fdb"),
    };
    Memo1->setPlainText(help.join(QLatin1Char('\n')));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QStringList DbConnectDialog::RecentList() const
{
    QStringList out;
    for (QAction *item : pmBaseList->actions())
        out << item->data().toString();
    return out;
}

bool DbConnectDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left press opens the list. Returning true swallows the press, so the button itself
    // never goes down; other events take the normal path.
    if (watched == bBaseList && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        bBaseListMouseDown();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DbConnectDialog::bBaseListMouseDown()
{
    // popup() returns at once; the choice arrives later through the action's triggered signal.
    pmBaseList->popup(bBaseList->mapToGlobal(bBaseList->rect().topRight()));
}

void DbConnectDialog::ItemClick(QAction *item)
{
    DBConnString->setText(item->data().toString());
}

QString DbConnectDialog::successText() const
{
    QString text = QStringLiteral("База данных подключена.");
    if (m_kind.showLevel)
        text += QStringLiteral("\nУровень доступа ") + QString::number(moduleState.CurLevel);
    return text;
}

bool DbConnectDialog::writeIni()
{
    fb::Database *db = Database();
    app::IniFile ini(moduleState.IniFileName);
    // A file that exists but cannot be read is not overwritten: its other settings would be lost.
    bool ok = !moduleState.IniFileName.isEmpty() && ini.load();
    // From here each step runs only while ok holds, so the first failure skips the remaining
    // writes and the save.
    ok = ok && ini.setValue(m_kind.section, QStringLiteral("Name"), db ? db->connectionString() : QString());
    const QStringList recent = RecentList();
    // Keys count from 1: the item at index 0 goes to Name1.
    for (int i = 0; ok && i < recent.size(); ++i)
        ok = ini.setValue(m_kind.section, QStringLiteral("Name") + QString::number(i + 1), recent.at(i));
    ok = ok && ini.save();
    if (!ok)
        app::messageBox(iniWriteErrorText(), AttentionMarkCaption, QMessageBox::Critical, QMessageBox::Ok, this);
    return ok;
}

void DbConnectDialog::btnTestClick()
{
    fb::Database *db = Database();
    if (!db || !connectionHost)
        return;
    // Taken before the string is replaced below: it is the entry the recent list gains on success.
    const QString previous = db->connectionString();
    db->disconnect();
    db->setConnectionString(DBConnString->text());
    if (!connectionHost->ConnectDB(m_kind.kind))
        return; // the routine has said why; nothing is stored

    // The list keeps the names that were current before each successful test.
    QList<QAction *> items = pmBaseList->actions();
    // At most one item makes room. With A, B, C, D and previous C, C is dropped and the list
    // becomes C, A, B, D. With previous E nothing matches, so the fourth item D goes and the list
    // becomes E, A, B, C.
    QAction *drop = nullptr;
    for (QAction *item : items)
        if (item->data().toString() == previous) {
            drop = item;
            break;
        }
    if (!drop && items.size() >= 4)
        drop = items.at(3);
    if (drop) {
        // removeAction() takes the item out of the menu at once but does not delete it;
        // deleteLater() frees it when control is back in the event loop.
        pmBaseList->removeAction(drop);
        drop->deleteLater();
    }
    // Read again because the earlier copy still holds the dropped item, which could be the first
    // one and so no valid place to insert before.
    items = pmBaseList->actions();
    QAction *fresh = newItem(previous);
    if (items.isEmpty())
        pmBaseList->addAction(fresh);
    else
        pmBaseList->insertAction(items.constFirst(), fresh);

    // Must follow the menu update: it stores the list as the menu holds it now.
    writeIni();
    app::messageBox(successText(), AttentionMarkCaption, QMessageBox::Information, QMessageBox::Ok, this);
}
