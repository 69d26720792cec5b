#include "common/connect/SetLibraryConnect.h"
#include "common/library/LibraryPaths.h"

#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/connect/SetDBConnect.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfmSetLibraryConnect::TfmSetLibraryConnect(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSetLibraryConnect"));
    setWindowTitle(QStringLiteral("Путь к библиотеке"));
    setFixedSize(530, 408);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringList{
        QStringLiteral("   Необходимо указать полный путь к корневой папке библиотеки и файл, который является ее "
                       "оглавлением."),
        QStringLiteral("   Путь к документу или к разделу документа в тестовом задании задается относительно этой "
                       "папки, поэтому библиотеку можно перемещать, не изменяя ее структуры и ссылок."),
        QStringLiteral("   Библиотека может находиться на локальном компьютере или в общей папке на сервере."),
        QStringLiteral("   Кнопка 'Тест' проверяет вызов оглавления библиотеки и сохраняет его расположение для "
                       "дальнейшего использования."),
    }.join(QLatin1Char('\n')));

    KatalogString = new QLineEdit(this);
    KatalogString->setObjectName(QStringLiteral("KatalogString"));

    btnOpen = namedButton("btnOpen", QStringLiteral("..."),
            QStringLiteral("Выбрать файл на локальном компьютере"), this);
    btnOpen->setFixedWidth(32);
    btnOpen->setAutoDefault(false);

    btnTest = namedButton("btnTest", QStringLiteral("Тест"),
            QStringLiteral("Проверить подключение к библиотеке"), this);
    btnTest->setAutoDefault(false);

    btnExit = namedButton("btnExit", QStringLiteral("Выход"), QStringLiteral("Закрыть окно"), this);
    btnExit->setAutoDefault(false);

    OpenDialog1 = openFileDialog("OpenDialog1", QStringLiteral("htm"),
                                 {QStringLiteral("HTML файлы (*.htm *.html)"), QStringLiteral("Все файлы (*)")}, this);

    auto *edit = new QHBoxLayout;
    edit->addWidget(KatalogString, 1);
    edit->addWidget(btnOpen);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnTest);
    buttons->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(edit);
    layout->addLayout(buttons);

    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    connect(btnOpen, &QPushButton::clicked, this, &TfmSetLibraryConnect::btnOpenClick);
    connect(btnExit, &QPushButton::clicked, this, &TfmSetLibraryConnect::btnExitClick);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    FormCreate();
}

TfmSetLibraryConnect::~TfmSetLibraryConnect() = default;

void TfmSetLibraryConnect::FormCreate()
{
    KatalogString->setText(moduleState.LibraryKatalog);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TfmSetLibraryConnect::btnOpenClick()
{
    OpenDialog1->setWindowTitle(QStringLiteral("Открыть существующий файл"));
    const QString folder = folderPart(KatalogString->text());
    if (!folder.isEmpty())
        OpenDialog1->setDirectory(folder);
    if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty())
        KatalogString->setText(OpenDialog1->selectedFiles().constFirst());
}

void TfmSetLibraryConnect::btnExitClick()
{
    close();
}

void TfmSetLibraryConnect::btnTestClick()
{
    const QString katalog = KatalogString->text();
    if (katalog.isEmpty() || !QFileInfo(katalog).isFile()) {
        app::messageBox(QStringLiteral("Файл оглавления библиотеки не найден"), QStringLiteral("Ошибка"),
                        QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }

    // A file the viewer would refuse is not taken: nothing changes, nothing is saved.
    QString html;
    QString problem;
    if (!readLibraryDocument(katalog, &html, &problem)) {
        app::messageBox(problem, QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }

    // The new location first: the viewer shows files of the library folder only.
    moduleState.LibraryKatalog = katalog;
    moduleState.LibraryDir = folderPart(katalog);

    // A window of this dialog: not blocked by it, and gone when the dialog is freed.
    if (!fmViewLib)
        fmViewLib = new TfmViewLib(this);
    fmViewLib->showNormal();
    fmViewLib->raise();
    fmViewLib->activateWindow();
    fmViewLib->HtmlViewer->loadFile(moduleState.LibraryKatalog);

    app::IniFile ini(moduleState.IniFileName);
    bool ok = !moduleState.IniFileName.isEmpty() && ini.load();
    ok = ok && ini.setValue(QStringLiteral("Library"), QStringLiteral("Katalog"), katalog);
    ok = ok && ini.save();
    if (!ok)
        app::messageBox(DbConnectDialog::iniWriteErrorText(), AttentionMarkCaption, QMessageBox::Critical,
                        QMessageBox::Ok, this);
}
