#pragma once

#include "common/lists/RegulationList.h"

#include <QPointer>
#include <QVariant>

#include <functional>

// The regulation list of the testing program: maintained from the menu where PersEdit allows it,
// and the chooser of the regulation a test runs under (bSelect shown, grid read-only).
class TfmTestTypeList : public RegulationList {
    Q_OBJECT
public:
    explicit TfmTestTypeList(QWidget *owner = nullptr);

    // Every regulation value from the current TestOpt row; on an empty list only CurTestCode
    // changes, to -1.
    void bSelectClick() override;
};

extern QPointer<TfmTestTypeList> fmTestTypeList;

// Every regulation value of the choice state, CurTestCode included, from a TestOpt row read by
// column name; a flag is true for 1, or with anyNonZero for anything but 0.
void takeRegulation(const std::function<QVariant(const QString &)> &field, bool anyNonZero);
// The values of a regulation that is not there: codes and numbers 0, texts empty, flags false.
void clearRegulation();
