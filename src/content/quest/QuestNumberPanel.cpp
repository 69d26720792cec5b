#include "content/quest/Quest.h"

#include "widgets/DataNavigator.h"
#include "widgets/NumberEdit.h"

#include <QGridLayout>
#include <QLabel>

// Number: the reference value and the allowed deviation, edited through their own navigator.
void TfmQuest::buildNumberPanel(QWidget *parent)
{
    pnlNumber = new QWidget(parent);
    pnlNumber->setObjectName(QStringLiteral("pnlNumber"));
    auto *lbNumber = new QLabel(QStringLiteral("Эталон:"), pnlNumber);
    lbNumber->setObjectName(QStringLiteral("lbAnsNumber"));
    edAnsNumber = new NumberEdit(NumberEdit::Kind::Fractional, pnlNumber);
    edAnsNumber->setObjectName(QStringLiteral("edAnsNumber"));
    edAnsNumber->setCaption(QStringLiteral("Эталон"));
    auto *lbPrec = new QLabel(QStringLiteral("Допустимое отклонение:"), pnlNumber);
    lbPrec->setObjectName(QStringLiteral("lbPrec"));
    edPrec = new NumberEdit(NumberEdit::Kind::Fractional, pnlNumber);
    edPrec->setObjectName(QStringLiteral("edPrec"));
    edPrec->setCaption(QStringLiteral("Допустимое отклонение"));
    edAnsNumber->setReadOnly(true);
    edPrec->setReadOnly(true);
    connect(edAnsNumber, &NumberEdit::typed, this, [this](const QVariant &v) { numberEdited(v, "ANSNUMBER"); });
    connect(edPrec, &NumberEdit::typed, this, [this](const QVariant &v) { numberEdited(v, "PREC"); });
    navNumber = new DataNavigator(pnlNumber);
    navNumber->setObjectName(QStringLiteral("navNumber"));
    navNumber->setVisibleButtons(
        {DataNavigator::Edit, DataNavigator::Post, DataNavigator::Cancel, DataNavigator::Refresh});
    navNumber->setDataset(dstAnswer);
    navNumber->setPermission([this](DataNavigator::Button b) {
        if (dstQuest->isEditing())
            return false;
        if (b == DataNavigator::Edit)
            return !questBelowLevel();
        return true;
    });
    connect(navNumber, &DataNavigator::clicked, this, [this](DataNavigator::Button b) {
        if (b == DataNavigator::Edit && dstAnswer->isEditing()) {
            m_numberEditing = true;
            showNumberFields();
            edAnsNumber->setFocus();
        }
    });
    auto *number = new QGridLayout(pnlNumber);
    number->addWidget(lbNumber, 0, 0);
    number->addWidget(edAnsNumber, 0, 1);
    number->addWidget(lbPrec, 1, 0);
    number->addWidget(edPrec, 1, 1);
    number->addWidget(navNumber, 2, 1, Qt::AlignLeft);
    number->setRowStretch(3, 1);
    number->setColumnStretch(2, 1);
}
