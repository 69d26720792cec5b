/*
 * Builds the about box in code: three text labels, the version line and a rule, stacked in a
 * window of fixed size and centred on the primary screen. The constructor creates lbVer empty and
 * FormCreate() fills it with the version compiled in, so a build without VELT_VERSION stops with
 * an error.
 */
#include "common/frame/About.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#ifndef VELT_VERSION
#error "VELT_VERSION is set by the build"
#endif

// Turns null by itself when the dialog is destroyed. The constructor does not set it.
QPointer<TfmAbout> fmAbout;

namespace {

QLabel *makeLabel(const QString &name, const QString &text, const QString &family, int pixels, bool bold,
                  QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // Shows the caller's module name literally, even if it holds something that looks like markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    l->setWordWrap(true);
    QFont f(family);
    // A size in pixels does not grow with the screen's DPI, in keeping with the window's fixed
    // pixel size.
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

TfmAbout::TfmAbout(const QString &moduleName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(315, 285);

    const QString times = QStringLiteral("Times New Roman");
    Label1 =
        makeLabel(QStringLiteral("Label1"),
                  QStringLiteral("Программный комплекс для автоматизированного обучения и проверки знаний персонала"),
                  times, 19, false, this);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("«ВЕЛТ-Ортива RZ»"), times, 21, true, this);
    Label3 = makeLabel(QStringLiteral("Label3"), moduleName, times, 19, true, this);
    lbVer = makeLabel(QStringLiteral("lbVer"), QString(), QStringLiteral("Sans"), 16, false, this);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(lbVer);
    layout->addWidget(Bevel1);
    layout->addStretch();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TfmAbout::FormCreate()
{
    // The macro must be a string literal: QStringLiteral does not take a variable.
    lbVer->setText(QStringLiteral("  Версия: ") + QStringLiteral(VELT_VERSION));
}
