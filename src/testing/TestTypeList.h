#pragma once

#include "common/lists/RegulationList.h"

#include <QPointer>
#include <QVariant>

#include <functional>

class Tdm;
struct TestChoice;

// The regulation list of the testing program: maintained from the menu where PersEdit allows it,
// and the chooser of the regulation a test runs under (opened to choose: the grid read-only), into the
// choice it is given.
class TfmTestTypeList : public RegulationList {
    Q_OBJECT
public:
    TfmTestTypeList(const Tdm &dataModule, TestChoice &choice, QWidget *owner = nullptr,
                    ListMode mode = ListMode::Edit);

    // Every regulation value from the current TestOpt row; on an empty list only CurTestCode
    // changes, to -1.
    void bSelectClick() override;

private:
    TestChoice &m_choice;
};

extern QPointer<TfmTestTypeList> fmTestTypeList;

// Every regulation value of the choice, CurTestCode included, from a TestOpt row read by column
// name; a flag is true for 1, or with anyNonZero for anything but 0.
void takeRegulation(TestChoice &choice, const std::function<QVariant(const QString &)> &field, bool anyNonZero);
// The values of a regulation that is not there: codes and numbers 0, texts empty, flags false.
void clearRegulation(TestChoice &choice);
