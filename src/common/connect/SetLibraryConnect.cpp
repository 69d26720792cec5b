/*
 * Lets the user choose the library's table of contents and proves the choice by opening it in the
 * viewer. The test goes in a fixed order: check that the file exists, check that it can be read as
 * a library document, change the shared paths, show the file, write the INI file. A failure in the
 * first two checks leaves the shared state and the INI file alone.
 */
#include "common/connect/SetLibraryConnect.h"
#include "common/library/LibraryPaths.h"

#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/connect/SetDBConnect.h"
#include "common/frame/FormKit.h"
#include "common/frame/SharedState.h"
#include "common/library/LibraryView.h"
#include "common/library/ViewLib.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

TfmSetLibraryConnect::TfmSetLibraryConnect(QWidget *parent)
    : PathDialog({QSize(530, 408),
                  "KatalogString",
                  QStringLiteral("Проверить подключение к библиотеке"),
                  QStringLiteral("htm"),
                  {QStringLiteral("HTML файлы (*.htm *.html)"), QStringLiteral("Все файлы (*)")}},
                 parent)
{
    setObjectName(QStringLiteral("fmSetLibraryConnect"));
    setWindowTitle(QStringLiteral("Путь к библиотеке"));
    KatalogString = pathLine();
    Memo1->setPlainText(QStringList{
        QStringLiteral("   Необходимо указать полный путь к корневой папке библиотеки и файл, который является ее "
                       "оглавлением."),
        QStringLiteral("   Путь к документу или к разделу документа в тестовом задании задается относительно этой "
                       "папки, поэтому библиотеку можно перемещать, не изменяя ее структуры и ссылок."),
        QStringLiteral("   Библиотека может находиться на локальном компьютере или в общей папке на сервере."),
        QStringLiteral("   Кнопка 'Тест' проверяет вызов оглавления библиотеки и сохраняет его расположение для "
                       "дальнейшего использования."),
    }
                            .join(QLatin1Char('\n')));

    FormCreate();
}

TfmSetLibraryConnect::~TfmSetLibraryConnect() = default;

void TfmSetLibraryConnect::FormCreate()
{
    // The starting path comes from the shared state, which a successful test updates, so a dialog
    // opened later shows the new path.
    KatalogString->setText(moduleState.LibraryKatalog);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void TfmSetLibraryConnect::btnTestClick()
{
    const QString katalog = KatalogString->text();
    // isFile() is false for a missing path and for a folder alike.
    if (katalog.isEmpty() || !QFileInfo(katalog).isFile()) {
        app::messageBox(QStringLiteral("Файл оглавления библиотеки не найден"), QStringLiteral("Ошибка"),
                        QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }

    // A file the viewer would refuse is not taken: nothing changes, nothing is saved.
    QString html;
    QString problem;
    // Here the read serves as a check: problem carries the text for the user, and html is not used
    // afterwards.
    if (!readLibraryDocument(katalog, &html, &problem)) {
        app::messageBox(problem, QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok, this);
        return;
    }

    // The new location first: the viewer shows files of the library folder only.
    moduleState.LibraryKatalog = katalog;
    // Kept in step with LibraryKatalog: both change together, before the viewer opens the file.
    moduleState.LibraryDir = folderPart(katalog);

    // A window of this dialog: not blocked by it, and gone when the dialog is freed.
    if (!fmViewLib)
        fmViewLib = new TfmViewLib(this);
    // showNormal() also brings back a viewer that was minimised.
    fmViewLib->showNormal();
    fmViewLib->raise();
    fmViewLib->activateWindow();
    fmViewLib->openFile(moduleState.LibraryKatalog);

    app::IniFile ini(moduleState.IniFileName);
    // Loading first keeps the file's other settings. With no file name or a failed load nothing is
    // written, and the message below appears.
    bool ok = !moduleState.IniFileName.isEmpty() && ini.load();
    ok = ok && ini.setValue(QStringLiteral("Library"), QStringLiteral("Katalog"), katalog);
    ok = ok && ini.save();
    if (!ok)
        app::messageBox(DbConnectDialog::iniWriteErrorText(), AttentionMarkCaption, QMessageBox::Critical,
                        QMessageBox::Ok, this);
}
