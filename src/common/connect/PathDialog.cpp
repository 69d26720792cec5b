/*
 * Builds the shared frame of the connection dialogs and handles the steps that do not depend on
 * what is connected: browsing for a file and closing. The constructor lays out help, path row and
 * buttons and routes btnTest to the virtual btnTestClick(). Descendants run after it, so they can
 * add widgets to finished layouts and fill Memo1.
 */
#include "common/connect/PathDialog.h"
#include "common/library/LibraryPaths.h"

#include "common/frame/FormKit.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

PathDialog::PathDialog(const Frame &frame, QWidget *parent) : QDialog(parent)
{
    setFixedSize(frame.size);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_path = new QLineEdit(this);
    m_path->setObjectName(QString::fromLatin1(frame.pathName));

    btnOpen =
        namedButton("btnOpen", QStringLiteral("..."), QStringLiteral("Выбрать файл на локальном компьютере"), this);
    btnOpen->setFixedWidth(32);
    // Push buttons in a QDialog are auto-default: without this, Enter in the path line would press
    // one.
    btnOpen->setAutoDefault(false);

    btnTest = namedButton("btnTest", QStringLiteral("Тест"), frame.testHint, this);
    btnTest->setAutoDefault(false);

    btnExit = namedButton("btnExit", QStringLiteral("Выход"), QStringLiteral("Закрыть окно"), this);
    btnExit->setAutoDefault(false);

    OpenDialog1 = openFileDialog("OpenDialog1", frame.suffix, frame.filters, this);

    m_pathRow = new QHBoxLayout;
    m_pathRow->addWidget(m_path, 1);
    m_pathRow->addWidget(btnOpen);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnTest);
    buttons->addWidget(btnExit);
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(Memo1, 1);
    m_layout->addLayout(m_pathRow);
    m_layout->addLayout(buttons);

    // The call is resolved at click time, so the descendant's override runs.
    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
    connect(btnOpen, &QPushButton::clicked, this, &PathDialog::btnOpenClick);
    connect(btnExit, &QPushButton::clicked, this, &PathDialog::btnExitClick);

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

PathDialog::~PathDialog() = default;

void PathDialog::addAbovePath(QWidget *widget)
{
    // Each new widget lands directly above the path row, below those added earlier.
    m_layout->insertWidget(m_layout->indexOf(m_pathRow), widget);
}

void PathDialog::btnOpenClick()
{
    OpenDialog1->setWindowTitle(QStringLiteral("Открыть существующий файл"));
    const QString folder = folderPart(m_path->text());
    // With no folder in the line, the file dialog keeps its own directory.
    if (!folder.isEmpty())
        OpenDialog1->setDirectory(folder);
    // Cancelling leaves the path line as it was.
    if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty())
        m_path->setText(OpenDialog1->selectedFiles().constFirst());
}

void PathDialog::btnExitClick()
{
    close();
}
