/*
 * Runs a modal open dialog and tests the picked name on disk again before handing it back.
 */
#include "content/quest/ChooseFile.h"

#include <QFileDialog>
#include <QFileInfo>

QString chooseExistingFile(QWidget *parent, const QStringList &filters, const QString &title, const QString &dir,
                           const QString &file, bool filesOnly)
{
    // A dialog of its own each time: nothing of the last command's filters or folder stays.
    QFileDialog dialog(parent, title);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    dialog.setDirectory(dir);
    dialog.selectFile(file);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString chosen = dialog.selectedFiles().value(0);
    const QFileInfo info(chosen);
    // With filesOnly false a folder passes as well, and so does a dangling link: exists() is false
    // for it but isSymLink() is true.
    return info.isFile() || (!filesOnly && (info.exists() || info.isSymLink())) ? chosen : QString();
}
