#include "content/themes/DocList.h"

#include "app/MessageBox.h"
#include "common/frame/FormKit.h"
#include "common/library/LibraryLinks.h"
#include "content/dmMain.h"
#include "content/themes/DocMove.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

QPointer<TfmDocList> fmDocList;

namespace {

const QString DocGridKey = QStringLiteral("ehDocList");

QString currentDocFile(const Dataset *ds)
{
    if (!ds->isActive() || ds->currentRow() < 0)
        return QString();
    return ds->value(QStringLiteral("DOCFILE")).toString();
}

} // namespace

TfmDocList::TfmDocList(Tdm &dataModule, ContentChoice &choice, QWidget *owner)
    : TBaseForm(owner), m_dm(dataModule), m_choice(choice)
{
    setObjectName(QStringLiteral("fmDocList"));
    setWindowTitle(QStringLiteral("Справочник документов"));
    setMinimumSize(800, 600);
    resize(800, 600);

    Dataset *ds = m_dm.dstDoc;
    ehDocList = new DataGrid(this);
    ehDocList->setObjectName(DocGridKey);
    ehDocList->addColumn(QStringLiteral("DOCCODE"), QStringLiteral("Код"), 60)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Count);
    ehDocList->addColumn(QStringLiteral("DOCLEVEL"), QStringLiteral("Ур."), 40).setReadOnly();
    ehDocList->addColumn(QStringLiteral("DOCNAME"), QStringLiteral("Документ"), 300);

    GridColumn::Button view;
    view.name = QStringLiteral("bViewLib");
    view.hint = QStringLiteral("Посмотреть документ");
    view.style = GridColumn::ButtonStyle::Glyph;
    view.icon = style()->standardIcon(QStyle::SP_FileDialogContentsView);
    view.enabled = [ds](int row) {
        return row == ds->currentRow() && !ds->value(QStringLiteral("DOCFILE")).toString().isEmpty();
    };
    view.clicked = [this](int) { bViewLibClick(); };
    GridColumn::Button choose;
    choose.name = QStringLiteral("bSelectFile");
    choose.hint = QStringLiteral("Выбор файла документа в библиотеке");
    choose.style = GridColumn::ButtonStyle::Glyph;
    choose.icon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    choose.enabled = [this, ds](int row) { return row == ds->currentRow() && ds->isEditing() && !rowBelowLevel(row); };
    choose.clicked = [this](int) { bSelectFileClick(); };
    ehDocList->addColumn(QStringLiteral("DOCFILE"), QStringLiteral("Адрес размещения"), 200)
        .setNoTyping()
        .addButton(view)
        .addButton(choose);

    GridColumn::Button themes;
    themes.name = QStringLiteral("bDocMove");
    themes.hint = QStringLiteral("Темы, содержащие документ");
    themes.style = GridColumn::ButtonStyle::Ellipsis;
    themes.enabled = [ds](int) { return ds->state() == Dataset::State::Browse; };
    themes.clicked = [this](int) { bDocMoveClick(); };
    ehDocList->addColumn(QString(), QStringLiteral("Темы"), 70).setReadOnly().addButton(themes);
    ehDocList->addColumn(QStringLiteral("QCNT"), QStringLiteral("Заданий"), 70)
        .setReadOnly()
        .setFooter(GridColumn::Footer::Sum);
    // A new document goes to the end of the list; the grid takes typing only after Insert or Edit.
    ehDocList->setInsertAppends(true);
    ehDocList->setColumnsFitWidth(true);
    ehDocList->setRowLockRule([this](int row) { return rowBelowLevel(row); });
    ehDocList->setDataset(ds);
    connect(ds, &Dataset::dataChange, this, [this] { dataChange(); });

    BottomBar bar(this);
    pnBottom = bar.panel;
    bViewLib = new QToolButton(pnBottom);
    bViewLib->setObjectName(QStringLiteral("bViewLib"));
    bViewLib->setIcon(view.icon);
    bViewLib->setToolTip(view.hint);
    bViewLib->hide();
    bar.row->addWidget(bViewLib);
    bExit = bar.end();
    connect(bViewLib, &QToolButton::clicked, this, &TfmDocList::bViewLibClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ehDocList, 1);
    layout->addWidget(pnBottom);

    keepLayouts({ehDocList});
    keepDatasets({ds});
}

TfmDocList::~TfmDocList() = default;

bool TfmDocList::rowBelowLevel(int row) const
{
    const Dataset *ds = m_dm.dstDoc;
    if (!ds || !ds->isActive())
        return false;
    const QVariant level = ds->value(row, ds->fieldIndex(QStringLiteral("DOCLEVEL")));
    return !level.isNull() && level.toInt() < moduleState.CurLevel;
}

void TfmDocList::dataChange()
{
    Dataset *ds = m_dm.dstDoc;
    if (!ds->isActive() || ds->currentRow() < 0)
        return;
    m_choice.CurDocCode = ds->value(QStringLiteral("DOCCODE")).toInt();
    m_choice.CurDocLevel = ds->value(QStringLiteral("DOCLEVEL")).toInt();
}

void TfmDocList::bViewLibClick()
{
    const QString link = currentDocFile(m_dm.dstDoc);
    if (link.isEmpty())
        return;
    OpenLibraryLink(link, this, false);
}

void TfmDocList::bSelectFileClick()
{
    Dataset *ds = m_dm.dstDoc;
    if (!ds->isEditing() || rowBelowLevel(ds->currentRow()))
        return;
    std::unique_ptr<QFileDialog> dialog(new QFileDialog(this, QStringLiteral("Выбор файла")));
    dlgOpen = dialog.get();
    dlgOpen->setObjectName(QStringLiteral("dlgOpen"));
    dlgOpen->setNameFilter(QStringLiteral("Файлы HTML (*.htm *.html)"));
    dlgOpen->setFileMode(QFileDialog::ExistingFile);
    dlgOpen->setAcceptMode(QFileDialog::AcceptOpen);
    // A link may point at an anchor inside the file; the dialog names the file only.
    const QString docFile = ds->value(QStringLiteral("DOCFILE")).toString().section(QLatin1Char('#'), 0, 0).trimmed();
    if (!docFile.isEmpty()) {
        const QFileInfo current(QDir::cleanPath(QFileInfo(moduleState.LibraryDir + docFile).absoluteFilePath()));
        dlgOpen->setDirectory(current.absolutePath());
        dlgOpen->selectFile(current.fileName());
    } else {
        dlgOpen->setDirectory(moduleState.LibraryDir);
    }
    if (dlgOpen->exec() != QDialog::Accepted)
        return;
    const QString chosen = dlgOpen->selectedFiles().value(0);
    dialog.reset();
    if (chosen.isEmpty())
        return;
    const QString relative = libraryRelativePath(chosen);
    if (relative.isEmpty()) {
        app::messageBox(outsideLibraryText(), AttentionCaption, QMessageBox::Information, QMessageBox::Ok, this);
        return;
    }
    // The user saves the row as any other change: with the navigator's post.
    if (ds->isEditing())
        ds->setValue(QStringLiteral("DOCFILE"), relative);
}

void TfmDocList::bDocMoveClick()
{
    Dataset *ds = m_dm.dstDoc;
    if (ds->state() != Dataset::State::Browse || ds->currentRow() < 0)
        return;
    m_choice.LocateCurTema = true;
    m_choice.LocateCurDoc = true;
    if (!fmDocMove)
        fmDocMove = new TfmDocMove(m_dm, m_choice, this);
    fmDocMove->showModal();
}
