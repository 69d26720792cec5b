#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The question editor's open dialog ("OpenDialog") with the command's filters and title: the
// chosen existing file (with filesOnly false any existing name, for a caller that refuses the
// others with a message), empty when none was chosen.
QString chooseExistingFile(QWidget *parent, const QStringList &filters, const QString &title, const QString &dir,
                           const QString &file, bool filesOnly = true);
