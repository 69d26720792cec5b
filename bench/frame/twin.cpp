// The baseline of a module's start-up: a bare Qt Widgets program, none of the suite's code, that
// shows what the module shows when it starts: the splash form (its gradient and title), then the
// main window with the same title, the title label's text and font over the same gradient, and
// every item of the same menu bar. What the module does beyond that (its guard, data module,
// folders and settings) is what the ratio measures.
//
//   velt-bench-frame-twin content|testing|learning
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTranslator>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace {

struct Item {
    const char *caption; // nullptr: a separator
    int key = 0;         // shortcut
};

// A tree of menus: fill() walks it recursively, so a submenu is just another Menu with its own
// items, and a Menu with empty lists ends the descent.
struct Menu {
    const char *title;
    std::vector<Item> items;
    std::vector<Menu> menus; // after the items
    bool fontMenu = false;   // the hidden font size menu at the end
};

struct Module {
    const char *name;
    const char *title;
    const char *line; // the last line of the title label
    QColor top, bottom;
    std::vector<Menu> menus;
};

const Item kExit{"Выход", Qt::Key_F10};

// Builds the "?" menu shared by the modules. With separator true the order is two items, a
// separator, then the last item; with false the three items follow each other directly.
Menu help(bool separator)
{
    Menu m{"?", {{"Общее описание"}, {"Справка по модулю", Qt::Key_F1}}, {}};
    if (separator)
        m.items.push_back({nullptr});
    m.items.push_back({"О программе"});
    return m;
}

// The table is built on the first call and lives until the program ends, so references into it
// stay valid while the window is built and run.
const std::vector<Module> &modules()
{
    static const std::vector<Module> all = {
        {"content",
         "ВЕЛТ - Модуль управления контентом",
         "Модуль управления контентом",
         QColor(0xe8, 0xee, 0xf6),
         QColor(0x9d, 0xb4, 0xd3),
         {{"Файл", {kExit}, {}},
          {"Функции модуля",
           {},
           {{"База тестовых заданий", {{"Документы"}, {"Темы"}, {"Тестовые задания"}}, {}},
            {"Программы обучения",
             {{"Программы обучения"},
              {"Копирование наборов заданий между программами"},
              {"Подключение/отключение программ для задания"},
              {"Печать..."}},
             {}},
            {"Данные для тестирования",
             {{"Регламенты тестирования"}, {"Шаблоны тестов"}, {"Комплекты билетов"}, {"Протоколы тестирования"}},
             {}},
            {" Обучаемые", {{"Обучаемые"}, {"Подразделения"}, {"Должности"}}, {}}}},
          {"Настройки", {{"БД тестовых заданий"}, {"БД сотрудников"}, {"БД протоколов"}, {"Библиотека"}}, {}},
          {"Вид", {{"Восстановить по умолчанию"}}, {}},
          help(true)}},
        {"testing",
         "ВЕЛТ - Модуль тестирования",
         "Модуль тестирования",
         QColor(0xe8, 0xf2, 0xec),
         QColor(0x9d, 0xc3, 0xb0),
         {{"Файл", {kExit}, {}},
          {"Фукции модуля",
           {},
           {{"Тестирование",
             {{"Свободный формат теста"}, {"Шаблоны тестов"}, {"Комплекты билетов"}, {"Протоколы тестирования"}},
             {}},
            {"Справочники", {{"Регламенты тестирования"}, {"Обучаемые"}}, {}}}},
          {"Настройки", {{"БД тестовых заданий"}, {"БД сотрудников"}, {"БД протоколов"}, {"Библиотека"}}, {}},
          {"Вид", {{"Восстановить по умолчанию"}}, {}, true},
          help(true)}},
        {"learning",
         "ВЕЛТ - Модуль обучения",
         "Модуль обучения",
         QColor(0xee, 0xea, 0xf6),
         QColor(0xb1, 0xa6, 0xcf),
         {{"Файл", {kExit}, {}},
          {"Функции модуля", {{"Обучение по программам"}, {"Обучение по билетам"}, {"Библиотека"}}, {}},
          {"Настройки", {{"БД тестовых заданий"}, {"Библиотека"}}, {}},
          {"Вид", {{"Восстановить по умолчанию"}}, {}, true},
          help(false)}},
    };
    return all;
}

// The captions are narrow literals read as UTF-8, so the compiler must store them as UTF-8 or the
// Cyrillic text comes out garbled.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Adds the items, then the submenus by calling itself, then the font menu, so that order is fixed
// whatever the table says. For content's "Функции модуля" there are no items, and four nested
// calls each fill one submenu.
void fill(QMenu *menu, const Menu &m, QObject *owner)
{
    for (const Item &i : m.items) {
        if (!i.caption) {
            menu->addSeparator();
            continue;
        }
        // QMenu::addAction(QAction *) does not take ownership, so the action is parented to owner,
        // the main window, and is deleted with it.
        auto *a = new QAction(text(i.caption), owner);
        // Key 0, the default, means no shortcut; only the F10 and F1 items get one.
        if (i.key)
            a->setShortcut(QKeySequence(i.key));
        menu->addAction(a);
    }
    for (const Menu &sub : m.menus)
        fill(menu->addMenu(text(sub.title)), sub, owner);
    if (m.fontMenu) {
        QMenu *fonts = menu->addMenu(QStringLiteral("Размер шрифта"));
        // Hiding the menu's own action removes its entry from the parent menu, while the submenu
        // and its actions are still created and so still cost start-up time.
        fonts->menuAction()->setVisible(false);
        // An action group is exclusive by default, so checking one size unchecks the others.
        auto *group = new QActionGroup(owner);
        for (const char *caption : {"Системный", "+2 пункта", "+4 пункта"}) {
            QAction *a = fonts->addAction(text(caption));
            a->setCheckable(true);
            group->addAction(a);
        }
        group->actions().first()->setChecked(true);
    }
}

QBrush gradient(const QColor &top, const QColor &bottom)
{
    QLinearGradient g(0, 0, 0, 1);
    // Coordinates now run from 0 to 1 across the painted object, so (0,0) to (0,1) spans its full
    // height at any size. In the default mode the blend would be one pixel high and the rest plain
    // bottom colour.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return QBrush(g);
}

QLabel *gradientLabel(QWidget *parent, const QColor &top, const QColor &bottom)
{
    auto *label = new QLabel(parent);
    QPalette pal = label->palette();
    pal.setBrush(QPalette::Window, gradient(top, bottom));
    label->setPalette(pal);
    // Without this a child label does not paint its Window brush and the gradient would not show.
    label->setAutoFillBackground(true);
    return label;
}

QFont times(int pixels)
{
    QFont f(QStringLiteral("Times New Roman"));
    // A size in pixels keeps the text height independent of the screen's DPI setting, unlike a
    // point size.
    f.setPixelSize(pixels);
    f.setBold(true);
    return f;
}

// Needs the widget's final size, so call it after sizing. With an available area of 1920x1040 at
// the origin, an 800x600 widget moves to (959-399, 519-299) = (560, 220). With no primary screen
// it stays where it is.
void centre(QWidget *w)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
}

void buildWindow(QMainWindow &window, const Module &m)
{
    window.setObjectName(QStringLiteral("fmMain"));
    window.setWindowTitle(text(m.title));
    window.resize(800, 600);
    window.setMinimumSize(800, 600);
    auto *client = new QWidget(&window);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new QLabel(client);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title->setFixedHeight(105);
    title->setFont(times(24));
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(pal);
    layout->addWidget(title);
    QLabel *im = gradientLabel(client, m.top, m.bottom);
    // The label's size hint is ignored, so the stretch of 1 gives it all the height left under the
    // fixed 105 pixels of the title.
    im->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(im, 1);
    window.setCentralWidget(client);
    // The first menuBar() call creates the bar; the window is passed as owner of every action
    // below it.
    for (const Menu &menu : m.menus)
        fill(window.menuBar()->addMenu(text(menu.title)), menu, &window);
    centre(&window);
    // The fixed text ends in a line break, so the module's own line becomes the third line of the
    // title.
    title->setText(QStringLiteral("Программный комплекс для автоматизированного обучения\n"
                                  "и проверки знаний персонала \"ВЕЛТ-Ортива RZ\"\n")
                   + text(m.line));
}

void showSplash()
{
    // The splash lives on the stack: it and its child labels go when this function returns, before
    // main() shows the window.
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    splash.setFixedSize(381, 300);
    splash.setCursor(Qt::WaitCursor);
    QLabel *image = gradientLabel(&splash, QColor(0x1f, 0x3a, 0x6e), QColor(0x0b, 0x16, 0x2c));
    image->setGeometry(splash.rect());
    // Created after the gradient label, so it is stacked above it; there is no layout, and both
    // get explicit geometry.
    auto *label = new QLabel(QStringLiteral("ВЕЛТ - Ортива RZ"), &splash);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(times(48));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    // Margins of 8 on both sides: 8 + 365 + 8 = 381, the splash's width. The height runs from 68
    // down to the bottom edge.
    label->setGeometry(8, 68, 365, splash.height() - 68);
    centre(&splash);
    splash.show();
    // The event loop is not running yet, so the painting is forced here and the pending window
    // events are handled by the next call; otherwise the splash could vanish unpainted.
    splash.repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Qt's own texts in Russian, as in the modules.
    QTranslator qt;
    // installTranslator() does not take ownership, so the translator is a local of main() that
    // outlasts exec(). If the file cannot be loaded, Qt's texts stay untranslated.
    if (qt.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    // Without an argument the name is empty, matches no module and leads to the usage text and
    // exit code 2.
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const Module &m : modules()) {
        if (name != QLatin1String(m.name))
            continue;
        QMainWindow window;
        // The window is fully built while still hidden, then the splash is shown and gone, and
        // only then does the window appear.
        buildWindow(window, m);
        showSplash();
        window.show();
        return app.exec();
    }
    std::fprintf(stderr, "usage: velt-bench-frame-twin content|testing|learning\n");
    return 2;
}
