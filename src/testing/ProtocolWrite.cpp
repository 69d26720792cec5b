/*
 * Stores a finished test as one protocol: a head row, a row for each theme and document met, and
 * rows for the questions and their answers. writeProtocol reads the theme names from one base
 * first, then opens its own transaction on the other, takes the protocol's number and commits once
 * the inserts have succeeded. Exceptions derived from std::exception end there and come back as a
 * message. saveFinishedTest turns that result into a message box or a CurProtCode, and
 * showTestResult must run after it, since the viewer is made over the same choice.
 */
#include "testing/ProtocolWrite.h"

#include "app/MessageBox.h"
#include "common/frame/IdentityProbe.h"
#include "common/frame/SharedState.h"
#include "common/protocols/ProtView.h"
#include "data/Dataset.h"
#include "data/NumberText.h"
#include "fb/Database.h"
#include "fb/Errors.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "testing/dmMain.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QTime>
#include <QWidget>

namespace {

const QString SqlProtocol = QStringLiteral(
    "insert into Protocol (ProtCode, CurDate, flQCardSet, ProgName, QCardName, Mark, TestName, TestType,"
    " Correct, Wrong, Missed, Ex, Good, Satisf, TestTime, Examiner, KeepQuest, ShowAnsCnt, ShowNextDate,"
    " NextDate, QuestCnt, FIO, FirmName, PostName, TestBegin, TestEnd, TestInterval)"
    " values (:ProtCode, :CurDate, :flQCardSet, :ProgName, :QCardName, :Mark, :TestName, :TestType,"
    " :Correct, :Wrong, :Missed, :Ex, :Good, :Satisf, :TestTime, :Examiner, :KeepQuest, :ShowAnsCnt,"
    " :ShowNextDate, :NextDate, :QuestCnt, :FIO, :FirmName, :PostName, :TestBegin, :TestEnd, :TestInterval)");
const QString SqlPTema = QStringLiteral(
    "insert into ProtTema (ProtCode, TemaCode, TemaLevel, TemaName) values (:ProtCode, :TemaCode, :TemaLevel, :TemaName)");
const QString SqlPDoc = QStringLiteral("insert into ProtDoc (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, DocName)"
                                       " values (:ProtCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :DocName)");
const QString SqlPQuest = QStringLiteral(
    "insert into ProtQuest (ProtCode, TemaCode, TemaLevel, DocCode, DocLevel, SysQuestCode, SysQuestLevel,"
    " QuestType, QuestText, HelpFile, PictFile, PictComment, PictBody, Correct, Ball, CorrAnsCnt, SelAnsCnt,"
    " SelCorrAnsCnt) values (:ProtCode, :TemaCode, :TemaLevel, :DocCode, :DocLevel, :SysQuestCode,"
    " :SysQuestLevel, :QuestType, :QuestText, :HelpFile, :PictFile, :PictComment, :PictBody, :Correct, :Ball,"
    " :CorrAnsCnt, :SelAnsCnt, :SelCorrAnsCnt)");
const QString SqlPAns = QStringLiteral(
    "insert into ProtAns (ProtCode, SysQuestCode, SysQuestLevel, AnsCode, AnsText, Correct, AnsType, AnsNum,"
    " AnsNumEtalon, AnsNumSet, AnsNumPrec, flCorrAns, flSelAns, flSelCorrAns) values (:ProtCode, :SysQuestCode,"
    " :SysQuestLevel, :AnsCode, :AnsText, :Correct, :AnsType, :AnsNum, :AnsNumEtalon, :AnsNumSet, :AnsNumPrec,"
    " :flCorrAns, :flSelAns, :flSelCorrAns)");

using Key = QPair<int, int>;

// The names of the test's themes, read once from the data module's theme list; a theme gone from
// the test-task base has none.
QHash<Key, QString> themeNames(Dataset *tema, const QList<TQuestEl> &quests)
{
    QHash<Key, QString> names;
    tema->close();
    tema->open();
    for (const TQuestEl &q : quests) {
        const Key key(q.TemaCode, q.TemaLevel);
        if (names.contains(key))
            continue;
        // A theme not found is stored too, with an empty name, so later questions of the same
        // theme cost no second search.
        const bool found = tema->locate(QStringLiteral("TemaCode;TemaLevel"), {q.TemaCode, q.TemaLevel});
        names.insert(key, found ? tema->value(QStringLiteral("TemaName")).toString() : QString());
    }
    tema->close();
    return names;
}

// Fills the one Protocol row. Every parameter of SqlProtocol is set here, so a column added to
// that statement needs its line here as well.
void bindProtocol(fb::Query &q, int protCode, const FinishedTest &t)
{
    q.setParam(QStringLiteral("ProtCode"), protCode);
    q.setParam(QStringLiteral("CurDate"), t.testDate.isValid() ? QVariant(t.testDate) : QVariant());
    q.setParam(QStringLiteral("flQCardSet"), t.byTicketSet ? 1 : 0);
    q.setParam(QStringLiteral("ProgName"), t.choice.CurProgName);
    q.setParam(QStringLiteral("QCardName"), t.byTicketSet ? QVariant(t.qCardName) : QVariant());
    q.setParam(QStringLiteral("Mark"), t.mark);
    q.setParam(QStringLiteral("TestName"), t.choice.CurTestName);
    q.setParam(QStringLiteral("TestType"), t.choice.CurTestType);
    q.setParam(QStringLiteral("Correct"), t.choice.CurCorrect);
    q.setParam(QStringLiteral("Wrong"), t.choice.CurWrong);
    q.setParam(QStringLiteral("Missed"), t.choice.CurMissed2);
    q.setParam(QStringLiteral("Ex"), t.choice.CurEx);
    q.setParam(QStringLiteral("Good"), t.choice.CurGood);
    q.setParam(QStringLiteral("Satisf"), t.choice.CurSatisf);
    q.setParam(QStringLiteral("TestTime"), protocolTestTime(t.elapsedSeconds));
    q.setParam(QStringLiteral("Examiner"), t.choice.CurExaminer);
    q.setParam(QStringLiteral("KeepQuest"), t.choice.CurKeepQuest ? 1 : 0);
    q.setParam(QStringLiteral("ShowAnsCnt"), t.choice.CurShowAnsCnt ? 1 : 0);
    q.setParam(QStringLiteral("ShowNextDate"), t.choice.CurShowNextDate ? 1 : 0);
    // The next date is bound as text in the Russian short format, not as a date, and is empty when
    // the regulation does not show it.
    q.setParam(QStringLiteral("NextDate"),
               t.choice.CurShowNextDate ? russianLocale().toString(t.nextDate, QLocale::ShortFormat) : QString());
    q.setParam(QStringLiteral("QuestCnt"), static_cast<int>(t.quests.size()));
    q.setParam(QStringLiteral("FIO"), t.choice.CurFio);
    q.setParam(QStringLiteral("FirmName"), t.choice.CurFirmName);
    q.setParam(QStringLiteral("PostName"), t.choice.CurPostName);
    q.setParam(QStringLiteral("TestBegin"), t.testStart);
    q.setParam(QStringLiteral("TestEnd"), t.testEnd);
    q.setParam(QStringLiteral("TestInterval"), protocolTestInterval(t.testStart, t.testEnd));
}

// The extension of the cached picture, with its point; empty without a picture.
QString pictFileOf(const TQuestEl &q)
{
    // The draw sets the path only once the picture file has been written, so an empty path means
    // there is no picture to keep.
    if (q.PictPath.isEmpty())
        return QString();
    const QString suffix = QFileInfo(q.PictPath).suffix();
    // A path ending in draw-12-30.jpg gives .jpg; a name without a suffix gives an empty string,
    // and the caller then stores no picture body either.
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

// Writes the rows below the head, question by question in the order of asking. The four statements
// are made once and executed many times, so all their parameters are set anew for each row.
void writeRows(fb::Transaction &tr, int protCode, const QList<TQuestEl> &quests, const QHash<Key, QString> &names)
{
    fb::Query tema(&tr, SqlPTema);
    fb::Query doc(&tr, SqlPDoc);
    fb::Query quest(&tr, SqlPQuest);
    fb::Query ans(&tr, SqlPAns);
    // The questions come shuffled, so those of one theme need not stand together; comparing with
    // the previous question alone would insert a theme twice.
    QSet<Key> temaDone;
    // The document key includes the theme: document 5/0 asked under themes 1/0 and 2/0 gets two
    // ProtDoc rows.
    QSet<QPair<Key, Key>> docDone;
    for (const TQuestEl &q : quests) {
        const Key temaKey(q.TemaCode, q.TemaLevel);
        if (!temaDone.contains(temaKey)) {
            temaDone.insert(temaKey);
            tema.setParam(QStringLiteral("ProtCode"), protCode);
            tema.setParam(QStringLiteral("TemaCode"), q.TemaCode);
            tema.setParam(QStringLiteral("TemaLevel"), q.TemaLevel);
            tema.setParam(QStringLiteral("TemaName"), names.value(temaKey));
            tema.execute();
        }
        const QPair<Key, Key> docKey(temaKey, Key(q.DocCode, q.DocLevel));
        if (!docDone.contains(docKey)) {
            docDone.insert(docKey);
            doc.setParam(QStringLiteral("ProtCode"), protCode);
            doc.setParam(QStringLiteral("TemaCode"), q.TemaCode);
            doc.setParam(QStringLiteral("TemaLevel"), q.TemaLevel);
            doc.setParam(QStringLiteral("DocCode"), q.DocCode);
            doc.setParam(QStringLiteral("DocLevel"), q.DocLevel);
            doc.setParam(QStringLiteral("DocName"), q.DocName);
            doc.execute();
        }
        const QString pictFile = pictFileOf(q);
        quest.setParam(QStringLiteral("ProtCode"), protCode);
        quest.setParam(QStringLiteral("TemaCode"), q.TemaCode);
        quest.setParam(QStringLiteral("TemaLevel"), q.TemaLevel);
        quest.setParam(QStringLiteral("DocCode"), q.DocCode);
        quest.setParam(QStringLiteral("DocLevel"), q.DocLevel);
        quest.setParam(QStringLiteral("SysQuestCode"), q.SysQuestCode);
        quest.setParam(QStringLiteral("SysQuestLevel"), q.SysQuestLevel);
        quest.setParam(QStringLiteral("QuestType"), q.QuestType);
        quest.setParam(QStringLiteral("QuestText"), q.QuestText);
        quest.setParam(QStringLiteral("HelpFile"), q.HelpFile);
        quest.setParam(QStringLiteral("PictFile"), pictFile);
        quest.setParam(QStringLiteral("PictComment"), q.PictComment);
        // The bytes kept at the draw: the cached file may be gone by now.
        quest.setParam(QStringLiteral("PictBody"), pictFile.isEmpty() ? QVariant() : QVariant(q.PictBody));
        // Result as markQuestion left it: 1 right, 2 wrong, 3 incomplete, 0 not answered. Correct
        // in the answer rows below is a different value, copied from the base.
        quest.setParam(QStringLiteral("Correct"), q.Result);
        quest.setParam(QStringLiteral("Ball"), q.Ball);
        quest.setParam(QStringLiteral("CorrAnsCnt"), q.CorrAnsCnt);
        quest.setParam(QStringLiteral("SelAnsCnt"), q.SelAnsCnt);
        quest.setParam(QStringLiteral("SelCorrAnsCnt"), q.SelCorrAnsCnt);
        quest.execute();
        // Type 4 is the typed number; for the other types the three number fields are written as
        // 0.0, whatever the answer holds.
        const bool numeric = q.QuestType == 4;
        for (const TAnsEl &a : q.Answers) {
            ans.setParam(QStringLiteral("ProtCode"), protCode);
            ans.setParam(QStringLiteral("SysQuestCode"), q.SysQuestCode);
            ans.setParam(QStringLiteral("SysQuestLevel"), q.SysQuestLevel);
            ans.setParam(QStringLiteral("AnsCode"), a.AnsCode);
            ans.setParam(QStringLiteral("AnsText"), a.AnsText);
            ans.setParam(QStringLiteral("Correct"), a.Correct);
            ans.setParam(QStringLiteral("AnsType"), a.AnsType);
            ans.setParam(QStringLiteral("AnsNum"), a.AnsNum);
            ans.setParam(QStringLiteral("AnsNumEtalon"), numeric ? a.AnsNumEtalon : 0.0);
            ans.setParam(QStringLiteral("AnsNumSet"), numeric ? a.AnsNumSet : 0.0);
            ans.setParam(QStringLiteral("AnsNumPrec"), numeric ? a.AnsNumPrec : 0.0);
            ans.setParam(QStringLiteral("flCorrAns"), a.flCorrAns);
            ans.setParam(QStringLiteral("flSelAns"), a.flSelAns);
            ans.setParam(QStringLiteral("flSelCorrAns"), a.flSelCorrAns);
            ans.execute();
        }
    }
}

} // namespace

// Rounds down: 59 seconds give 0 minutes and 125 give 2. A negative count gives 0.
int protocolTestTime(int elapsedSeconds)
{
    return elapsedSeconds > 0 ? elapsedSeconds / 60 : 0;
}

// Works from the two clock times, not from elapsedSeconds, so it can disagree with TestTime if the
// clock is changed during the test. An invalid time, or an end before the beginning, gives
// 00:00:00.
QTime protocolTestInterval(const QDateTime &begin, const QDateTime &end)
{
    const qint64 secs = begin.isValid() && end.isValid() ? qMax<qint64>(0, begin.secsTo(end)) : 0;
    // A time of day has no room for whole days, so they are dropped: 90061 seconds leave 3661,
    // which is 01:01:01.
    return QTime(0, 0).addSecs(static_cast<int>(secs % 86400));
}

// Reports failure through the result instead of throwing: protCode is set only after the commit,
// so ok() is true only for a protocol that is in the base.
ProtocolWriteResult writeProtocol(Tdm &dataModule, const FinishedTest &test)
{
    ProtocolWriteResult result;
    // Ended by this function alone: never left open for a disconnect to decide.
    fb::Transaction tr;
    // Success is the explicit commit below; any other end must not keep a half-written protocol.
    tr.setEndAction(fb::Transaction::EndAction::Rollback);
    try {
        connectPlainly(dataModule.DB_BTZ);
        connectPlainly(dataModule.DB_Prot);
        // Read before the transaction starts, so a slow or failing read of the theme list does not
        // hold it open.
        const QHash<Key, QString> names = themeNames(dataModule.dstTema, test.quests);
        tr.setDatabase(dataModule.DB_Prot);
        tr.start();
        // A generator works outside the transaction: a rollback does not give the number back, so
        // a retry gets a new one and the numbers may have gaps.
        const int protCode = static_cast<int>(fb::Query::generatorValue(&tr, QStringLiteral("GN_PROTCODE")));
        {
            fb::Query protocol(&tr, SqlProtocol);
            bindProtocol(protocol, protCode, test);
            protocol.execute();
            writeRows(tr, protCode, test.quests, names);
        }
        tr.commit();
        result.protCode = protCode;
    } catch (const std::exception &e) {
        // The message is taken before the rollback, which may throw an exception of its own.
        result.errorMessage = fb::userMessage(e);
        try {
            // A failure while connecting or reading names comes here before the transaction has
            // started, and then there is nothing to roll back.
            if (tr.isActive())
                tr.rollback();
        } catch (const std::exception &) {
            // A rollback that fails leaves nothing behind either: the engine drops the work.
        }
    }
    return result;
}

void showProtocolNotWritten(const QString &message, QWidget *parent)
{
    app::messageBox(QStringLiteral("Протокол не записан:") + QLatin1Char('\n') + message, QStringLiteral("Ошибка"),
                    QMessageBox::Critical, QMessageBox::Ok, parent);
}

// On failure CurProtCode keeps its former value, so the result should be shown only after this
// returned true.
bool saveFinishedTest(Tdm &dataModule, const FinishedTest &test, SharedChoice &choice, QWidget *parent)
{
    const ProtocolWriteResult r = writeProtocol(dataModule, test);
    if (!r.ok()) {
        showProtocolNotWritten(r.errorMessage, parent);
        return false;
    }
    choice.CurProtCode = r.protCode;
    return true;
}

void showTestResult(const Tdm &dataModule, SharedChoice &choice, QWidget *runner)
{
    // A view still waiting to be freed may be the list's full one: this one is made anew.
    delete fmProtView.data();
    fmProtView = new TfmProtView(dataModule, choice, runner);
    fmProtView->showModal();
    // showModal returns when the viewer is closed; runner may be null, and then there is no window
    // to close.
    if (runner)
        runner->close();
}
