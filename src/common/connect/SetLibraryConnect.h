#pragma once

#include "common/connect/PathDialog.h"

class QLineEdit;

// The dialog in which the user sets the library's catalogue: a catalogue that exists is shown in
// the library viewer and becomes LibraryKatalog (its folder LibraryDir), stored in the module INI file.
class TfmSetLibraryConnect : public PathDialog {
    Q_OBJECT
public:
    explicit TfmSetLibraryConnect(QWidget *parent = nullptr);
    ~TfmSetLibraryConnect() override;

    QLineEdit *KatalogString = nullptr;

    void btnTestClick() override;

private:
    void FormCreate();
};
