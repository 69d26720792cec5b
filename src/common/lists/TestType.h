#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

class Dataset;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class NumberEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class DataModuleHost;
struct SharedChoice;

// The statements of a TestOpt dataset, the same in the regulation card and in the regulation
// lists of both programs: every row with its fifteen columns by TestCode, the writes of all
// fifteen keyed by the old TestCode, TestCode drawn from GN_TESTCODE.
void defineTestOpt(Dataset *ds);

// The regulation card: every parameter of one TestOpt row. A plain window of a fixed size with no
// per-user layout, shown modally by a regulation list and freed when it closes. Its dataset of its
// own lives in the transaction the data module it is handed names for it.
//
// The opener hands in whether the card only shows the regulation (ViewOnly 1: no bSave, the row
// not put into editing); the card opens its dataset on the CurTestCode of the choice it is given
// when it is shown. With ViewOnly 0 the row is put into editing (on an empty table a new row is
// started), otherwise the fifteen parameter controls are disabled.
class TfmTestType : public QDialog {
    Q_OBJECT
public:
    TfmTestType(const DataModuleHost &dataModule, const SharedChoice &choice, QWidget *owner = nullptr,
                bool viewOnly = false);
    ~TfmTestType() override;

    int ViewOnly = 0; // 1: the card only shows the regulation
    // The card puts its row into editing when it opens (the opener's choice with ViewOnly).
    bool AutoEdit = true;

    Dataset *dstTestType = nullptr;

    QLineEdit *edTestCode = nullptr;
    QLineEdit *edTestName = nullptr;
    QGroupBox *rgTestType = nullptr;
    QButtonGroup *rgTestTypeItems = nullptr; // ids 1, 2, 3
    QGroupBox *gbType1 = nullptr;
    NumberEdit *edEx = nullptr;
    NumberEdit *edGood = nullptr;
    NumberEdit *edSatisf = nullptr;
    QGroupBox *gbType2 = nullptr;
    NumberEdit *edCorrect = nullptr;
    NumberEdit *edInexact = nullptr;
    QGroupBox *gbType3 = nullptr;
    NumberEdit *edCorrect1 = nullptr;
    NumberEdit *edWrong = nullptr;
    NumberEdit *edMissed = nullptr;
    QGroupBox *gbOther = nullptr;
    NumberEdit *edTestTime = nullptr;
    QCheckBox *cbKeepQuest = nullptr;
    QCheckBox *cbShowAnsCnt = nullptr;
    QCheckBox *cbShowNextDate = nullptr;
    NumberEdit *edNextDate = nullptr;
    QGroupBox *gbExaminer = nullptr;
    QPlainTextEdit *mExaminer = nullptr;
    QPushButton *bSave = nullptr;
    QPushButton *bExit = nullptr;

    // The fifteen controls that ViewOnly disables.
    QList<QWidget *> parameterControls() const;

    void bSaveClick();
    void rgTestTypeChange();

protected:
    void showEvent(QShowEvent *e) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    NumberEdit *numberEdit(const QString &name, const QString &field, const QString &caption, bool integer);
    void FormCreate();
    void FormActivate();
    void dstTestTypeAfterInsert();
    void showFields(const QString &field);
    void writeField(const QString &field, const QVariant &value);

    QHash<NumberEdit *, QString> m_numberFields; // the ten numeric edits and their columns
    bool m_opened = false;
    bool m_showing = false;           // controls are being filled from the row
    NumberEdit *m_typingIn = nullptr; // keeps its text while its value goes to the row
    const SharedChoice &m_choice;
};

extern QPointer<TfmTestType> fmTestType;
