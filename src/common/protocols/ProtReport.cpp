// The protocol report of the viewer: the printout of the protocol shown, built while the window
// shows its progress.
#include "common/protocols/ProtView.h"

#include "common/frame/SharedState.h"
#include "common/protocols/ProtPrintout.h"
#include "data/Dataset.h"
#include "report/Report.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The bar moves with every question but is painted at most every kPaintMs: a progress bar
// repaints at once whenever the value it shows changes, hundreds of times for a long protocol.
class ProgressSteps {
public:
    explicit ProgressSteps(QProgressBar *bar) : m_bar(bar)
    {
        paint();
        m_bar->setUpdatesEnabled(false);
    }
    ~ProgressSteps() { m_bar->setUpdatesEnabled(true); }
    ProgressSteps(const ProgressSteps &) = delete;
    ProgressSteps &operator=(const ProgressSteps &) = delete;

    void step()
    {
        m_bar->setValue(m_bar->value() + 1);
        if (m_clock.elapsed() >= kPaintMs)
            paint();
    }
    void paint()
    {
        m_bar->setUpdatesEnabled(true);
        m_bar->repaint();
        m_bar->setUpdatesEnabled(false);
        m_clock.start();
    }

private:
    static constexpr qint64 kPaintMs = 50;
    QProgressBar *m_bar;
    QElapsedTimer m_clock;
};

} // namespace

std::unique_ptr<report::Report> TfmProtView::rProtNew()
{
    ProtPrintout::Options options;
    options.allQuest = cbAllQuest->isChecked();
    options.allAns = cbAllAns->isChecked();
    options.nextDate = hasNextDate();
    options.byTicketSet = m_choice.ByTicketSet == 1;

    // While it is built the options cannot change and the window takes no print or exit.
    struct Busy {
        TfmProtView *v;
        explicit Busy(TfmProtView *view) : v(view)
        {
            v->m_building = true;
            v->pb->setMaximum(
                qMax(0, v->dstProtView->isEmpty() ? 0 : v->dstProtView->value(QStringLiteral("QUESTCNT")).toInt()));
            v->pb->setValue(0);
            v->pb->show();
            v->cbAllQuest->hide();
            v->cbAllAns->hide();
            v->bPrint->setEnabled(false);
            v->bExit->setEnabled(false);
        }
        ~Busy()
        {
            v->pb->hide();
            v->cbAllQuest->show();
            v->cbAllAns->show();
            v->bPrint->setEnabled(true);
            v->bExit->setEnabled(true);
            v->m_building = false;
        }
    } busy(this);
    ProgressSteps progress(pb);

    ProtPrintout printout(dstProtView, m_choice.CurProtCode, options);
    printout.questionCounted = [&progress] { progress.step(); };
    printout.themeRead = [&progress] {
        progress.paint();
        QApplication::processEvents();
    };
    return printout.build();
}
