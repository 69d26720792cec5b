#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QPointer>

#include <memory>

class DataGrid;
class Dataset;
class QPushButton;
class QSplitter;
class QWidget;
class Tdm;
namespace fb {
class Query;
}

// Copies the question memberships of one program (any level) into another of exactly CurLevel:
// all of them, those of one theme, or those of one document under one theme. A copy only adds
// QuestProg rows to the target; the source and the templates stay as they are.
class TfmProgCopy : public TBaseForm {
    Q_OBJECT
public:
    TfmProgCopy(Tdm &dataModule, QWidget *owner = nullptr);
    ~TfmProgCopy() override;

    // The lists (IBTransaction1): the source on the left, the target on the right.
    Dataset *dstProgFrom = nullptr;
    Dataset *dstProgTo = nullptr;
    Dataset *dstTemaFrom = nullptr;
    Dataset *dstTemaTo = nullptr;
    Dataset *dstDocFrom = nullptr;
    Dataset *dstDocTo = nullptr;
    // Copies the questions of one pair in the source and not in the target (IBTransaction2).
    std::unique_ptr<fb::Query> dstQuestFromTo;
    // The same for one theme of the source, and for all of them.
    std::unique_ptr<fb::Query> themeFromTo;
    std::unique_ptr<fb::Query> allFromTo;

    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QWidget *pnProgFrom = nullptr;
    QWidget *pnTemaFrom = nullptr;
    QWidget *pnDocFrom = nullptr;
    DataGrid *ehProgFrom = nullptr;
    DataGrid *ehProgTo = nullptr;
    DataGrid *ehTemaFrom = nullptr;
    DataGrid *ehTemaTo = nullptr;
    DataGrid *ehDocFrom = nullptr;
    DataGrid *ehDocTo = nullptr;
    QPushButton *bCopyAllTem = nullptr;
    QPushButton *bCopyTem = nullptr;
    QPushButton *bCopyDoc = nullptr;
    QPushButton *bExit = nullptr;

    void bCopyAllTemClick();
    void bCopyTemClick();
    void bCopyDocClick();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    enum class Scope { AllThemes, Theme, Document };
    void copy(Scope scope);
    // Runs the copy statement of a scope for the current source program, theme and document into
    // the target; the number inserted.
    qint64 copyRows(fb::Query &q, const QVariant &targetCode, const QVariant &targetLevel);
    // After a copy: what it can change re-read (the target's row in both program lists, the
    // target's themes and documents), the lists returned to the rows given (keys in the order of
    // currentKeys()).
    void reread(const QList<QVariantList> &keys, const QVariantList &target);
    QList<QVariantList> currentKeys() const;
    void enableButtons();

    Tdm &m_dm;
};

extern QPointer<TfmProgCopy> fmProgCopy;
