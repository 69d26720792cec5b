#pragma once

#include <QWidget>

class DataGrid;
class Dataset;
class QSplitter;
struct ModuleState;

// The answers of a matching question: the statements beside the associations, paired by their
// codes. Entering one grid abandons the unposted row of the other. The split is laid out when
// a matching question is first shown, from the width of the associations kept in the settings.
class QuestMatchPanel : public QWidget {
public:
    QuestMatchPanel(Dataset *dstAnsStatement, Dataset *dstAnsAssociative, const ModuleState &state, QWidget *parent);

    QSplitter *Splitter5 = nullptr; // statements | associations ("SplitterPosition5": width of ehAnsAssociative)
    DataGrid *ehAnsStatement = nullptr;
    DataGrid *ehAnsAssociative = nullptr;

    // The width of the associations as read from the settings (none when not positive).
    void setKeptSplit(int associativeWidth);
    // The width to keep: as last laid out, or as read when no matching question was shown; -1 for none.
    int splitToKeep() const;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    Dataset *m_statements;
    Dataset *m_associations;
    int m_pendingAssociative = -1;
    bool m_associativeSized = false;
};
