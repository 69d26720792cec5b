#pragma once

#include "common/frame/BaseFormUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QSplitter>
#include <QTableWidget>

// An editor as the programs build them: a grid whose layout the grid writes itself (here a
// stand-in keeping its column widths) and a splitter whose left pane width is kept.
class TfmSample : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmSample(QWidget *parent = nullptr) : TBaseForm(parent)
    {
        resize(400, 300);
        auto *layout = new QHBoxLayout(this);
        splitter = new QSplitter(this);
        pnLeft = new QWidget(splitter);
        pnLeft->setObjectName(QStringLiteral("pnLeft"));
        ehTemaList = new QTableWidget(3, 3, splitter);
        ehTemaList->setObjectName(QStringLiteral("ehTemaList"));
        splitter->addWidget(pnLeft);
        splitter->addWidget(ehTemaList);
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        splitter->setSizes({100, 300});
        layout->addWidget(splitter);
    }

    void LoadSettings(const app::SettingsNode &keeper) override
    {
        TBaseForm::LoadSettings(keeper);
        const QJsonValue grid = keeper.value(QStringLiteral("ehTemaList"));
        if (grid.isObject()) {
            const QJsonArray widths = grid.toObject().value(QStringLiteral("widths")).toArray();
            for (int i = 0; i < widths.size() && i < ehTemaList->columnCount(); ++i)
                ehTemaList->setColumnWidth(i, widths.at(i).toInt());
        }
        int left = 0;
        if (keeper.intValue(QStringLiteral("SplitterPosition1"), &left))
            splitter->setSizes({left, qMax(1, width() - left)});
    }

    void SaveSettings(app::SettingsNode &keeper) override
    {
        TBaseForm::SaveSettings(keeper);
        QJsonArray widths;
        for (int i = 0; i < ehTemaList->columnCount(); ++i)
            widths.append(ehTemaList->columnWidth(i));
        keeper.setValue(QStringLiteral("ehTemaList"), QJsonObject{{QStringLiteral("widths"), widths}});
        keeper.setValue(QStringLiteral("SplitterPosition1"), splitter->sizes().value(0));
    }

    QSplitter *splitter = nullptr;
    QWidget *pnLeft = nullptr;
    QTableWidget *ehTemaList = nullptr;
};

// A form that keeps only its bounds and declares no Q_OBJECT of its own.
class TfmPlain : public TBaseForm {
public:
    explicit TfmPlain(QWidget *parent = nullptr) : TBaseForm(parent) { resize(320, 240); }
};
