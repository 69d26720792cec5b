// The base form: per-user layouts restored after construction and saved on close.
#include "DialogDriver.h"
#include "Minimise.h"
#include "ReadOnlyFolder.h"
#include "SampleForms.h"
#include "app/IniFile.h"
#include "app/MessageBox.h"
#include "common/frame/SharedState.h"
#include "data/Dataset.h"
#include "widgets/DataGrid.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

using testsupport::DialogDriver;

namespace {

// A file that cannot be opened reads as an empty array, so a wrong path shows up as a failed
// comparison in the caller.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    // Opening for writing creates the file but not its folders, and init() makes none, so the path
    // is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed check in a helper returns from the helper alone: the test is marked failed, yet its
    // remaining lines still run.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Reads the file anew on every call, so the result is what is on disk at that moment. Call it
// after the form is closed or destroyed, since that is when the entry gets written.
QString entry(const QString &key)
{
    app::IniFile ini(moduleState.FormSettingsFile);
    ini.load();
    return ini.value(QStringLiteral("FormSettings"), key);
}

// Closes a form that deletes itself on close, and lets the deletion happen.
void closeForm(QWidget *w)
{
    // The pointer turns null when the widget is destroyed, so the last check can tell that without
    // touching freed memory.
    QPointer<QWidget> guard(w);
    QVERIFY(w->close());
    // A deletion asked for with deleteLater() waits for an event loop, and a test slot returns to
    // none in between. The null receiver delivers such deletions to whatever objects are waiting
    // for them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

// A form that leaves its grid and splitter to the base and counts its first shows.
class TfmKept : public TBaseForm {
public:
    explicit TfmKept(Qt::Orientation orientation) : TBaseForm(nullptr)
    {
        resize(900, 900);
        Splitter1 = new QSplitter(orientation, this);
        ehKept = new DataGrid(Splitter1);
        ehKept->setObjectName(QStringLiteral("ehKept"));
        // The grid is already a child of the splitter, and addWidget() moves such a child to the
        // end. The plain pane therefore lands at index 0 and the grid at index 1; swapping these
        // two calls would make sizes().value(0) the grid's size.
        Splitter1->addWidget(new QWidget(Splitter1));
        Splitter1->addWidget(ehKept);
        Splitter1->setSizes({100, 700});
        (new QHBoxLayout(this))->addWidget(Splitter1);
        // The base receives bare pointers, so the grid needs the object name set above to be found
        // under "ehKept" in the saved entry. The splitter has no name and is stored as
        // SplitterPosition1.
        keepLayouts({ehKept}, {Splitter1});
    }
    // Puts one value of the form's own into the entry, which keptLayouts() expects at its very
    // end.
    void SaveSettings(app::SettingsNode &keeper) override { keeper.setValue(QStringLiteral("Extra"), 1); }

    QSplitter *Splitter1 = nullptr;
    DataGrid *ehKept = nullptr;
    int firstShows = 0;

protected:
    void firstShow() override { ++firstShows; }
};

// A form over three in-memory lists, a detail under a master: the base closes them when the form
// does. With a typed row the form says it has pending changes; a save it refuses keeps the row.
class TfmWithLists : public TBaseForm {
public:
    // The hooks hold the bare pointer and write to it while the form is closing, so the list must
    // outlive the form. The tests declare the list before they create the form.
    explicit TfmWithLists(QStringList *closed) : TBaseForm(nullptr)
    {
        for (const char *name : {"dstDetail", "dstMaster", "dstTop"}) {
            auto *ds = new Dataset(this);
            ds->setObjectName(QString::fromLatin1(name));
            ds->setFields({FieldInfo(QStringLiteral("NAME"), QMetaType::QString)});
            // Logs the name at the moment a list is about to close, which makes the order of the
            // names the order of closing.
            ds->setHook(Dataset::BeforeClose, [closed](Dataset &d) { closed->append(d.objectName()); });
            ds->open();
            lists.append(ds);
        }
        // Index 0 is dstDetail, the list into which pendingChangesAskedOnClose() types its row.
        keepDatasets({lists.at(0), lists.at(1), lists.at(2)});
    }

    QList<Dataset *> lists;
    // Makes closeEvent() ignore the event before the base sees it, so close() returns false and
    // the lists stay open.
    bool refuseClose = false;
    bool saveRefused = false;
    int saves = 0;
    int cancels = 0;

protected:
    // Appending a row puts the first list into editing, and that alone makes changes pending. The
    // other two lists are not looked at.
    bool hasPendingChanges() const override { return lists.at(0)->isEditing(); }
    bool savePending() override
    {
        // Counted before the refusal is considered, so a refused save counts as well; the test
        // tells the two apart by the number of posts.
        ++saves;
        if (saveRefused)
            return false;
        lists.at(0)->post();
        return true;
    }
    void cancelPending() override
    {
        ++cancels;
        lists.at(0)->cancel();
    }
    void closeEvent(QCloseEvent *e) override
    {
        if (refuseClose)
            e->ignore();
        else
            TBaseForm::closeEvent(e);
    }
};

} // namespace

// The tests share one temporary folder and one global settings path. init() runs before every test
// and every data row and deletes the settings file, so no case starts from a layout saved by
// another.
class TestBaseForm : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        // Set before a form is created, since forms take their layout from this path. The
        // subfolder is not made here, so the first form saved in a fresh folder has to cope with
        // its absence.
        moduleState.FormSettingsFile = m_dir.filePath(QStringLiteral("ВЕЛТ/ВЕЛТ.cfg"));
        QFile::remove(moduleState.FormSettingsFile);
    }

    // Closing closes the kept datasets in the order named; a close the form refuses leaves them open.
    void keptDatasetsClosedInOrder_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QStringList>("closed");
        QTest::newRow("closes") << false << QStringList{"dstDetail", "dstMaster", "dstTop"};
        QTest::newRow("refused") << true << QStringList();
    }
    void keptDatasetsClosedInOrder()
    {
        QFETCH(bool, refuse);
        QFETCH(QStringList, closed);
        QStringList seen;
        QPointer<TfmWithLists> f = new TfmWithLists(&seen);
        f->show();
        f->refuseClose = refuse;
        QCOMPARE(f->close(), !refuse);
        // Compared before the deferred deletion is delivered, which shows that the lists are
        // closed by close() itself and not by the form's destructor.
        QCOMPARE(seen, closed);
        if (refuse) {
            for (const Dataset *ds : std::as_const(f->lists))
                QVERIFY(ds->isActive());
            // The refusal is lifted so that the form can go. Its lists now add their names to
            // seen, which has already been compared.
            f->refuseClose = false;
            closeForm(f);
        } else {
            // closeForm() would call close() a second time, so here the pending deletion is
            // delivered directly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!f);
        }
    }

    // A typed row is asked about once: yes saves it, no drops it, cancel (or a refused save)
    // keeps the form open with the row as typed.
    void pendingChangesAskedOnClose_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saveRefused");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("cancels");
        // The counts are calls of savePending() and cancelPending(). A refused save therefore
        // still has 1 under saves, while cancel reaches neither method.
        QTest::newRow("yes") << int(QMessageBox::Yes) << false << true << 1 << 0;
        QTest::newRow("yes, refused") << int(QMessageBox::Yes) << true << false << 1 << 0;
        QTest::newRow("no") << int(QMessageBox::No) << false << true << 0 << 1;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false << 0 << 0;
    }
    void pendingChangesAskedOnClose()
    {
        QFETCH(int, answer);
        QFETCH(bool, saveRefused);
        QFETCH(bool, closes);
        QFETCH(int, saves);
        QFETCH(int, cancels);
        QStringList closed;
        QPointer<TfmWithLists> f = new TfmWithLists(&closed);
        f->show();
        f->saveRefused = saveRefused;
        Dataset *typed = f->lists.at(0);
        // append() puts the list into editing, which hasPendingChanges() reports when the form is
        // closed.
        typed->append();
        typed->setValue(QStringLiteral("NAME"), QStringLiteral("Охрана труда"));
        int posted = 0;
        typed->setHook(Dataset::AfterPost, [&posted](Dataset &) { ++posted; });

        DialogDriver driver;
        // The answer is queued before close(), because the question is asked inside that call and
        // holds it up until it is answered.
        driver.pressNext(QMessageBox::StandardButton(answer));
        QCOMPARE(f->close(), closes);
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().text, QStringLiteral("Сохранить изменения?"));
        // A refused save is called but posts nothing. For "yes, refused" that is 1 - 1 = 0 posts,
        // for "yes" it is 1 - 0 = 1.
        QCOMPARE(posted, saves - int(saveRefused));
        QCOMPARE(f->saves, saves);
        QCOMPARE(f->cancels, cancels);
        if (closes) {
            QCOMPARE(closed.size(), 3);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!f);
            return;
        }
        // The form stayed open: the row is still being edited, its text is intact and none of the
        // lists was closed.
        QVERIFY(typed->isEditing());
        QCOMPARE(typed->value(QStringLiteral("NAME")).toString(), QStringLiteral("Охрана труда"));
        QVERIFY(closed.isEmpty());
        // Drops the row on the list itself. With it still pending, closeForm() would raise the
        // question again, and no answer is queued for it.
        typed->cancel();
        closeForm(f);
    }

    void savedOnCloseRestoredOnNextCreation()
    {
        auto *f = new TfmSample;
        f->show();
        QCOMPARE(f->size(), QSize(400, 300)); // nothing saved yet: the design size
        f->move(50, 60);
        f->resize(520, 360);
        f->ehTemaList->setColumnWidth(1, 123);
        f->splitter->setSizes({150, 370});
        QCoreApplication::processEvents();
        // setSizes() fits the wanted sizes to the room there is, so the width actually reached is
        // read back after pending layout events instead of taking 150 for granted.
        const int left = f->splitter->sizes().value(0);
        closeForm(f);

        const QString saved = entry(QStringLiteral("TfmSample"));
        // Checked as a text prefix, so the order of the keys counts too: the bounds come first,
        // then the grid.
        QVERIFY2(saved.startsWith(QStringLiteral("{\"Bounds\":{\"Left\":50,\"Top\":60,\"Width\":520,\"Height\":360,"
                                                 "\"WindowState\":\"wsNormal\"},\"ehTemaList\":{")),
                 qPrintable(saved));
        // The closing brace in the pattern proves that the splitter position is the last value of
        // this form's entry.
        QVERIFY2(saved.endsWith(QStringLiteral(",\"SplitterPosition1\":%1}").arg(left)), qPrintable(saved));

        auto *again = new TfmSample;
        again->show();
        QCOMPARE(again->pos(), QPoint(50, 60));
        QCOMPARE(again->size(), QSize(520, 360));
        QCOMPARE(again->ehTemaList->columnWidth(1), 123);
        QCOMPARE(again->splitter->sizes().value(0), left);
        closeForm(again);
    }

    // The base keeps a named splitter along its orientation, after the bounds and grids and
    // before what the form adds; firstShow() runs once however often the form is shown.
    void keptLayouts_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("vertical") << Qt::Vertical;
        QTest::newRow("horizontal") << Qt::Horizontal;
    }

    void keptLayouts()
    {
        QFETCH(Qt::Orientation, orientation);
        auto *f = new TfmKept(orientation);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QSize area = f->Splitter1->size();
        // The first size runs along the splitter's orientation: heights for a vertical one, widths
        // for a horizontal one. The two sizes plus the handle fill that length exactly, so nothing
        // is rescaled and the first pane gets 170. With a length of 880 and a handle of 5, the
        // second pane would get 705.
        const int along = orientation == Qt::Vertical ? area.height() : area.width();
        f->Splitter1->setSizes({170, along - f->Splitter1->handleWidth() - 170});
        QCoreApplication::processEvents();
        // The second show has to leave both the counter and the moved splitter alone.
        f->hide();
        f->show();
        QCOMPARE(f->firstShows, 1);
        QCOMPARE(f->Splitter1->sizes().value(0), 170); // a later show keeps what the user set
        closeForm(f);

        const QString saved = entry(QStringLiteral("TfmKept"));
        // The leading brace ends the bounds object, so the grid's entry must follow it directly.
        QVERIFY2(saved.contains(QStringLiteral("},\"ehKept\":{")), qPrintable(saved));
        QVERIFY2(saved.endsWith(QStringLiteral(",\"SplitterPosition1\":170,\"Extra\":1}")), qPrintable(saved));

        auto *again = new TfmKept(orientation);
        again->show();
        QVERIFY(QTest::qWaitForWindowExposed(again));
        QCOMPARE(again->Splitter1->sizes().value(0), 170);
        QCOMPARE(again->firstShows, 1);
        closeForm(again);
    }

    void maximisedStaysMaximised()
    {
        auto *f = new TfmSample;
        f->show();
        f->showMaximized();
        // The window system may apply the state and the new size some time after the call, so both
        // are waited for. Reading the size too early could yield the design size of 400 by 300.
        QTRY_VERIFY(f->isMaximized());
        QTRY_VERIFY(f->size() != QSize(400, 300));
        const QSize maximised = f->size();
        closeForm(f);
        const QString saved = entry(QStringLiteral("TfmSample"));
        // While the form is maximised, the entry holds the maximised width and height, not those
        // the form had before.
        QVERIFY2(saved.contains(QStringLiteral("\"Width\":%1,\"Height\":%2,\"WindowState\":\"wsMaximized\"")
                                    .arg(maximised.width())
                                    .arg(maximised.height())),
                 qPrintable(saved));

        auto *again = new TfmSample;
        again->show();
        QTRY_VERIFY(again->isMaximized());
        closeForm(again);
        // The second form has written the entry anew on closing, so a restored maximised state
        // survives another round.
        QVERIFY(entry(QStringLiteral("TfmSample")).contains(QStringLiteral("wsMaximized")));
    }

    // One broken entry leaves that form at its design layout; the other form keeps its own.
    void entries_data()
    {
        QTest::addColumn<QString>("sampleEntry");
        QTest::addColumn<QSize>("sampleSize");

        const QSize design(400, 300);
        QTest::newRow("not JSON") << "{\"Bounds\":{\"Width\":" << design;
        QTest::newRow("a JSON array") << "[1,2]" << design;
        QTest::newRow("bounds not an object") << "{\"Bounds\":600}" << design;
        // Numbers given as text are accepted when they parse: "510" and "350" give 510 by 350.
        QTest::newRow("size as text of digits")
            << "{\"Bounds\":{\"Width\":\"510\",\"Height\":\"350\"}}" << QSize(510, 350);
        // Width and height are taken separately. The missing height falls back to the design's
        // 300, which gives 450 by 300.
        QTest::newRow("only the width") << "{\"Bounds\":{\"Width\":450}}" << QSize(450, 300);
        // Neither value is usable: "wide" is no number, and 1.5 is not rounded to a whole one, so
        // both sides keep the design size.
        QTest::newRow("size that is no number") << "{\"Bounds\":{\"Width\":\"wide\",\"Height\":1.5}}" << design;
        QTest::newRow("empty entry") << "" << design;
    }

    void entries()
    {
        QFETCH(QString, sampleEntry);
        QFETCH(QSize, sampleSize);
        // The file is written by hand before the forms exist. The entry for TfmPlain stays the
        // same and valid in every row, so a broken neighbour must not disturb it.
        writeAll(moduleState.FormSettingsFile,
                 "[FormSettings]\nTfmSample=" + sampleEntry.toUtf8()
                     + "\nTfmPlain={\"Bounds\":{\"Left\":7,\"Top\":8,\"Width\":333,\"Height\":222}}\n");
        auto *sample = new TfmSample;
        sample->show();
        QCOMPARE(sample->size(), sampleSize);
        auto *plain = new TfmPlain;
        plain->show();
        QCOMPARE(plain->pos(), QPoint(7, 8));
        QCOMPARE(plain->size(), QSize(333, 222));
        // The forms are destroyed without being closed. Whatever that writes does not matter,
        // because init() removes the file before the next row.
        delete sample;
        delete plain;
    }

    void keyIsTheClassName()
    {
        TfmSample sample;
        TfmPlain plain;
        QCOMPARE(sample.GetSettingsKey(), QStringLiteral("TfmSample"));
        QCOMPARE(plain.GetSettingsKey(), QStringLiteral("TfmPlain"));
        auto *f = new TfmPlain;
        f->show();
        closeForm(f);
        app::IniFile ini(moduleState.FormSettingsFile);
        QVERIFY(ini.load());
        // The two local forms still exist here and were neither shown nor closed, so the single
        // key comes from the form behind f.
        QCOMPARE(ini.keys(QStringLiteral("FormSettings")), QStringList{"TfmPlain"});
    }

    // A form its owner takes down without closing it is saved all the same.
    void savedWhenTheOwnerGoes()
    {
        auto *owner = new QWidget;
        auto *f = new TfmSample(owner);
        f->show();
        f->resize(444, 333);
        // Destroying the owner destroys the form without a call to close(), so the entry has to be
        // written on that path too. The pointer f is dangling from here on.
        delete owner;
        QVERIFY(entry(QStringLiteral("TfmSample")).contains(QStringLiteral("\"Width\":444,\"Height\":333")));
    }

    void aFormRefusingToCloseIsNotSaved()
    {
        class TfmStubborn : public TBaseForm {
        protected:
            void closeEvent(QCloseEvent *e) override { e->ignore(); }
        };
        auto *f = new TfmStubborn;
        f->show();
        QVERIFY(!f->close());
        // init() removed the file, so its absence shows that the refused close wrote nothing. This
        // has to be checked before the delete, because destroying a form can save it as well.
        QVERIFY(!QFileInfo::exists(moduleState.FormSettingsFile));
        delete f;
    }

    void showModal_data()
    {
        QTest::addColumn<int>("setResult");
        QTest::addColumn<int>("expected");
        QTest::newRow("result ok") << int(app::mrOk) << int(app::mrOk);
        QTest::newRow("result yes") << int(app::mrYes) << int(app::mrYes);
        // Zero tells the handler to close the form without setting a result, and showModal() then
        // has to return mrCancel.
        QTest::newRow("closed without a result") << 0 << int(app::mrCancel);
    }

    void showModal()
    {
        QFETCH(int, setResult);
        QFETCH(int, expected);
        DialogDriver driver;
        // Queued beforehand, because showModal() does not return until the handler has ended the
        // form. Its checks run inside that call, and a failed one leaves just the handler.
        driver.handleNext([setResult](QWidget *w) {
            auto *form = qobject_cast<TBaseForm *>(w);
            QVERIFY(form);
            QCOMPARE(form->windowModality(), Qt::ApplicationModal);
            if (setResult)
                form->setModalResult(setResult);
            else
                form->close();
        });
        QPointer<TfmSample> f = new TfmSample;
        QCOMPARE(f->showModal(), expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f);
        // The form itself is the one window the driver met, so no message box came up along the
        // way.
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().className, QStringLiteral("TfmSample"));
        QVERIFY(!entry(QStringLiteral("TfmSample")).isEmpty());
    }

    // Minimising a modally shown form hides it without closing it: the modal loop goes on until
    // the form is closed after it was restored.
    void minimisingIsNotClosing_data()
    {
        QTest::addColumn<testsupport::Minimising>("how");
        QTest::newRow("window state") << testsupport::Minimising::WindowState;
        QTest::newRow("spontaneous hide") << testsupport::Minimising::SpontaneousHide;
    }

    void minimisingIsNotClosing()
    {
        QFETCH(testsupport::Minimising, how);
        QStringList steps;
        DialogDriver driver;
        driver.handleNext([&steps, how](QWidget *w) {
            testsupport::minimise(w, how);
            // The steps run later, inside the modal loop. If minimising ended that loop,
            // showModal() would return before the second step could set its result.
            testsupport::runSteps(w, {[&steps, w, how] {
                                          steps << QStringLiteral("minimised");
                                          // Qt keeps isVisible() true for a minimised window,
                                          // whereas a closed one is hidden, so this tells the two
                                          // apart.
                                          QVERIFY(w->isVisible());
                                          testsupport::restore(w, how);
                                      },
                                      [&steps, w] {
                                          steps << QStringLiteral("restored");
                                          QVERIFY(!w->isMinimized());
                                          static_cast<TBaseForm *>(w)->setModalResult(app::mrOk);
                                      }});
        });
        QPointer<TfmSample> f = new TfmSample;
        const int result = f->showModal();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Noted before the delete below, which would make the pointer null in either case. If the
        // form is already gone, that delete gets a null pointer and does nothing.
        const bool closed = !f;
        delete f.data(); // a form left open takes its pending steps with it
        QCOMPARE(result, int(app::mrOk));
        QCOMPARE(steps, (QStringList{"minimised", "restored"}));
        QVERIFY(closed);
    }

    // A settings folder that cannot be written: a message, and the file keeps what it held.
    void folderThatCannotBeWritten()
    {
        // Besides the entry of the form under test, the file holds another form's entry and
        // another section, so the final comparison also covers content that the form does not own.
        const QByteArray before = "[FormSettings]\nTfmSample={\"Bounds\":{\"Width\":480,\"Height\":320}}\n"
                                  "TfmPlain={\"Bounds\":{\"Width\":300}}\n[fmMain]\nMenuFontSize=2\n";
        writeAll(moduleState.FormSettingsFile, before);
        auto *f = new TfmSample;
        f->show();
        QCOMPARE(f->size(), QSize(480, 320));
        // Gives the form a size other than the stored 480 by 320, so a save that went through
        // would change the file.
        f->resize(600, 500);
        DialogDriver driver;
        {
            // The lock lives in a block of its own and ends before the file is read back.
            ReadOnlyFolder lock(QFileInfo(moduleState.FormSettingsFile).absolutePath());
            if (!lock.ok()) {
                // QSKIP leaves the function at once, so the form has to be deleted first.
                delete f;
                QSKIP("cannot make a folder read-only here");
            }
            // closeForm() also requires the form to close and be deleted: a failed save must not
            // keep it open.
            closeForm(f);
        }
        QCOMPARE(driver.count(), 1);
        QCOMPARE(driver.last().caption, QStringLiteral("Внимание"));
        QCOMPARE(driver.last().icon, QMessageBox::Warning);
        QCOMPARE(driver.last().text, QStringLiteral("Не удалось сохранить настройки.\nФайл ")
                                         + moduleState.FormSettingsFile + QStringLiteral(" недоступен."));
        QCOMPARE(readAll(moduleState.FormSettingsFile), before);
    }
};

QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
