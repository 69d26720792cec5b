// A test drawn and loaded as the test runner does it: 200 questions (two from the first document
// of each theme), 4 answers each, one in ten with a 50 KB picture, from a program of 100,000
// questions in 100 themes of 10 documents; against the same statements through the bare client
// in the same run (one query per document, one per question, one answer query per question) with
// the same random steps and the same picture files.
//
//   velt-bench-engine [--size tiny|mid|full] [--runs N]
//
// mid: 25 themes (50 drawn); tiny: 10 themes of 10 documents with 10 questions each, 20 drawn. Every
// drawn question is five rows (itself and its answers).
#include "Bare.h"
#include "BenchMain.h"
#include "Harness.h"
#include "Synthetic.h"

#include "app/FileReplace.h"
#include "data/Dataset.h"
#include "fb/Database.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fb/Win1251.h"
#include "testing/TestEngine.h"
#include "testing/dmMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <memory>

namespace {

struct Size {
    int themes = 100;
    int docs = 10;       // per theme
    int questions = 100; // per document
    int drawn = 2;       // from the first document of each theme
    int pictureBytes = 50 * 1024;
};
Size size;

constexpr quint64 kSeed = 20261216;

// The same seed at every draw, so both sides and every run draw the same questions.
class FixedSeed final : public Clock {
public:
    quint64 seed() const override { return kSeed; }
};

// Questions numbered in theme and document order, each with 4 choice answers, all in program 1.
// The first document of every tenth theme carries a picture on each question, so one in ten of
// the drawn questions has one.
void generate(fb::Database &db)
{
    fb::Transaction tr(&db);
    bench::ThemeGrid g(size.themes, size.docs, size.questions, {QStringLiteral("Программа")}, bench::everyQuestion);
    g.text = [](int q) { return QStringLiteral("Текст вопроса %1 о порядке работ").arg(q); };
    g.helpFile = [](int d, int k) { return QStringLiteral("doc%1.htm#p%2").arg(d).arg(k); };
    g.picture = QByteArray(size.pictureBytes, '\0');
    for (int i = 0; i < g.picture.size(); ++i)
        g.picture[i] = char((i * 131 + 7) & 0xff);
    g.pictures = [](int t, int j) { return j == 1 && t % 10 == 0; };
    g.answers = 4;
    bench::fillThemeGrid(&tr, g);
    tr.commit();
}

QList<TTema> composition()
{
    QList<TTema> themes{TTema()};
    for (int t = 1; t <= size.themes; ++t) {
        TTema tema;
        tema.TemaCode = t;
        tema.TemaLevel = 1;
        TDoc d;
        d.DocCode = (t - 1) * size.docs + 1;
        d.DocLevel = 1;
        d.qCnt = size.questions;
        d.SelQuest = size.drawn;
        tema.Docs << d;
        themes << tema;
    }
    return themes;
}

void add(bench::RunResult &r, const TQuestEl &q)
{
    r.checksum += quint64(q.SysQuestCode) * 7 + quint64(q.QuestText.size()) + quint64(q.PictBody.size())
                  + quint64(q.DocName.size()) * 3;
    ++r.rows;
    for (const TAnsEl &a : q.Answers) {
        r.checksum += quint64(a.AnsCode) * 11 + quint64(a.AnsNum) + quint64(a.AnsText.size());
        ++r.rows;
    }
}

bench::RunResult layerRun(const QString &pictDir)
{
    GeneratorRandom random;
    FixedSeed clock;
    TestDraw draw(dm->dstQuest, dm->dstAns, random, clock);
    QList<TTema> themes = composition();
    QElapsedTimer t;
    t.start();
    const QList<TQuestEl> qs = draw.drawByComposition(themes, 1, 1, pictDir);
    bench::RunResult r;
    r.nanos = t.nsecsElapsed();
    for (const TQuestEl &q : qs)
        add(r, q);
    return r;
}

const char *const kDoc = "Select q.SysQuestCode, q.SysQuestLevel from Quest q where q.DocCode= ? AND q.DocLevel= ?"
                         " AND q.TemaCode= ? AND q.TemaLevel= ? AND EXISTS (Select * from QuestProg qp where"
                         " qp.ProgCode= ? AND qp.ProgLevel= ? AND qp.SysQuestCode= q.SysQuestCode AND"
                         " qp.SysQuestLevel= q.SysQuestLevel) ORDER BY q.SysQuestCode + 0, q.SysQuestLevel + 0";
const char *const kQuest =
    "Select q.TemaCode, q.TemaLevel, q.SysQuestCode, q.SysQuestLevel, q.QuestText, q.QuestType, q.HelpFile,"
    " q.PictFile, q.PictBody, q.PictComment, d.DocName, q.DocCode, q.DocLevel from Quest q, Doc d where"
    " q.SysQuestCode = ? AND q.SysQuestLevel= ? AND q.DocCode=d.DocCode AND q.DocLevel= d.DocLevel";
const char *const kAns = "select * from Answer\nwhere SysQuestCode= ? AND SysQuestLevel= ?\nORDER BY AnsCode";

QString text(const bare::Statement &s, unsigned i)
{
    if (s.isNull(i))
        return QString();
    unsigned len = 0;
    const char *p = s.getText(i, &len);
    return fb::fromWin1251(p, int(len));
}

QByteArray blob(bare::Status &st, Firebird::IAttachment *att, Firebird::ITransaction *tra, const bare::Statement &s,
                unsigned i)
{
    QByteArray out;
    if (!s.isNull(i))
        bare::readBlob(st, att, tra, s.getQuad(i), out);
    return out;
}

// The floor's connection, kept from run to run as the data module keeps its own: one attachment
// and one transaction, the answer statement prepared once as the answer dataset is. The document
// and question statements are prepared at every draw, as the question dataset prepares its
// select again whenever it changes.
struct BareDraw {
    BareDraw(const QString &path, const QString &user)
        : att(bare::attach(st, path, user)), tra(bare::startTransaction(st, att)),
          ans(std::make_unique<bare::Statement>(st, att, tra, kAns))
    {
    }
    ~BareDraw()
    {
        ans.reset();
        tra->commit(&st);
        tra->release();
        bare::detach(st, att);
    }
    bare::Status st;
    Firebird::IAttachment *att;
    Firebird::ITransaction *tra;
    std::unique_ptr<bare::Statement> ans;
};

bench::RunResult bareRun(BareDraw &b, const QString &pictDir)
{
    bench::RunResult r;
    bare::Status &st = b.st;
    Firebird::IAttachment *att = b.att;
    Firebird::ITransaction *tra = b.tra;
    QElapsedTimer t;
    t.start();
    {
        GeneratorRandom random;
        random.seed(kSeed);
        QList<TTema> themes = composition();
        shareGroups(themes, random);
        bare::Statement doc(st, att, tra, kDoc);
        QList<QuestKey> keys;
        for (int ti = 1; ti < themes.size(); ++ti)
            for (int di = 1; di < themes[ti].Docs.size(); ++di) {
                const TDoc &d = themes[ti].Docs[di];
                const int v[] = {d.DocCode, d.DocLevel, themes[ti].TemaCode, themes[ti].TemaLevel, 1, 1};
                for (unsigned i = 0; i < 6; ++i)
                    doc.setInt(i, v[i]);
                doc.open(st, tra);
                QList<QuestKey> rows;
                while (doc.fetch(st))
                    rows.append({doc.getInt(0), doc.getInt(1)});
                doc.closeCursor(st);
                for (int row : pickRows(rows.size(), d.SelQuest, random))
                    keys.append(rows[row - 1]);
            }
        const QVector<int> order = askingOrder(keys.size(), random);
        QDir().mkpath(pictDir);
        bare::Statement quest(st, att, tra, kQuest);
        QList<TQuestEl> qs;
        for (int entry : order) {
            quest.setInt(0, keys[entry].SysQuestCode);
            quest.setInt(1, keys[entry].SysQuestLevel);
            quest.open(st, tra);
            if (quest.fetch(st)) {
                TQuestEl q;
                q.TemaCode = quest.getInt(0);
                q.TemaLevel = quest.getInt(1);
                q.SysQuestCode = quest.getInt(2);
                q.SysQuestLevel = quest.getInt(3);
                q.QuestText = fb::fromWin1251(blob(st, att, tra, quest, 4));
                q.QuestType = std::max(1, quest.isNull(5) ? 0 : quest.getInt(5));
                q.HelpFile = text(quest, 6);
                const QString pictFile = text(quest, 7);
                q.PictComment = text(quest, 9);
                q.DocName = text(quest, 10);
                q.DocCode = quest.getInt(11);
                q.DocLevel = quest.getInt(12);
                if (!pictFile.isEmpty()) {
                    const QString p = drawPicturePath(pictDir, q.SysQuestCode, q.SysQuestLevel, pictFile);
                    if (!p.isEmpty()) {
                        q.PictBody = blob(st, att, tra, quest, 8);
                        if (!app::replaceFile(p, q.PictBody, app::LinkMode::ReplaceLink, nullptr, 0600))
                            throw std::runtime_error("picture not written");
                        q.PictPath = p;
                    }
                }
                qs.append(q);
            }
            quest.closeCursor(st);
        }
        bare::Statement &ans = *b.ans;
        for (TQuestEl &q : qs) {
            ans.setInt(0, q.SysQuestCode);
            ans.setInt(1, q.SysQuestLevel);
            ans.open(st, tra);
            QVector<AnswerRow> rows;
            while (ans.fetch(st)) {
                AnswerRow a;
                a.AnsCode = ans.getInt(2);
                a.AnsText = fb::fromWin1251(blob(st, att, tra, ans, 3));
                a.Correct = ans.isNull(4) ? 0 : ans.getInt(4);
                a.AnsType = ans.isNull(5) ? 0 : ans.getInt(5);
                a.AnsNumber = ans.isNull(6) ? 0.0 : ans.getDouble(6);
                a.Prec = ans.isNull(7) ? 0.0 : ans.getDouble(7);
                rows.append(a);
            }
            ans.closeCursor(st);
            q.Answers = arrangeAnswers(q.QuestType, rows, random);
        }
        r.nanos = t.nsecsElapsed();
        for (const TQuestEl &q : qs)
            add(r, q);
    }
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    bench::Program<QCoreApplication> program(argc, argv, "velt-bench-engine [--size tiny|mid|full] [--runs N]");
    if (!program.ok)
        return 2;
    bench::Settings &settings = program.settings;
    if (program.tiny)
        size = Size{10, 10, 10, 2, 50 * 1024};
    else if (program.mid)
        size = Size{25, 10, 100, 2, 50 * 1024};

    try {
        const bench::FreshBase base(DbKind::BTZ, QStringLiteral("engine.fdb"), 1);
        dm = new Tdm;
        base.connect(dm->DB_BTZ);
        const qint64 made = bench::timeNanos([&] { generate(*dm->DB_BTZ); });
        bench::print(QStringLiteral("generated %1 themes of %2 documents, %3 questions with 4 answers each in %4 ms")
                         .arg(size.themes)
                         .arg(size.docs)
                         .arg(size.themes * size.docs * size.questions)
                         .arg(made / 1e6, 0, 'f', 1));

        // Throughputs are compared: at most 1.2 times the bare time is a ratio of at least 1 / 1.2.
        settings.goal = 1.0 / 1.2;
        bench::print(QStringLiteral("goal: the draw in at most 1.2 times the bare time (throughput ratio >= 0.83)"));
        const QString layerPict = base.filePath(QStringLiteral("layer/Pict"));
        const QString barePict = base.filePath(QStringLiteral("bare/Pict"));
        QDir().mkpath(base.filePath(QStringLiteral("layer")));
        bench::Comparison c;
        c.name = QStringLiteral("test draw: %1 questions drawn and loaded").arg(size.themes * size.drawn);
        c.rowsText = QStringLiteral("questions and answers");
        c.layer = [&] { return layerRun(layerPict); };
        auto floor = std::make_unique<BareDraw>(base.path, base.user());
        c.bare = [&] { return bareRun(*floor, barePict); };
        const bool same = bench::compare(c, settings);
        floor.reset();

        dm->DB_BTZ->disconnect();
        delete dm.data();
        return same ? 0 : 1;
    } catch (const std::exception &e) {
        return bench::failed(e);
    }
}
