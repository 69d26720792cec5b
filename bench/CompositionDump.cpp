/*
 * Walks a composition, a list of themes each holding a list of documents, and turns it into text
 * lines in a file or into rows and a checksum in a RunResult. Both walks skip element 0 of either
 * list, so a list of size 0 or 1 yields nothing. The remaining functions supply a base's question
 * count and the statement's text.
 */
#include "CompositionDump.h"

#include "BenchMain.h"

#include "common/compose/TemaDocModel.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

#include <QFile>
#include <QTextStream>

#include <stdexcept>

namespace bench {

void dumpComposition(const QList<TTema> &themes, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the dump");
    QTextStream out(&f);
    for (int i = 1; i < themes.size(); ++i) {
        const TTema &t = themes.at(i);
        out << "T " << t.TemaCode << '/' << t.TemaLevel << ' ' << t.TemaName << " qCnt " << t.qCnt << " sel "
            << t.SelQuest << '\n';
        for (int j = 1; j < t.Docs.size(); ++j) {
            const TDoc &d = t.Docs.at(j);
            out << "  D " << d.DocCode << '/' << d.DocLevel << ' ' << d.DocName << " qCnt " << d.qCnt << " sel "
                << d.SelQuest << " grp " << d.Grp << '\n';
        }
    }
}

void addComposition(const QList<TTema> &themes, RunResult &r, bool selected)
{
    for (int i = 1; i < themes.size(); ++i) {
        const TTema &tema = themes.at(i);
        r.checksum += quint64(tema.TemaCode);
        ++r.rows;
        for (int j = 1; j < tema.Docs.size(); ++j) {
            const TDoc &d = tema.Docs.at(j);
            // The factor 7 keeps code and count apart: code 2 with count 3 adds 17, code 3 with
            // count 2 adds 23.
            r.checksum += quint64(d.DocCode) * 7 + quint64(d.qCnt);
            ++r.rows;
            if (selected && d.SelQuest > 0) {
                r.checksum += quint64(d.SelQuest) * 3;
                ++r.rows;
            }
        }
    }
}

qint64 questionsIn(fb::Database &db)
{
    fb::Transaction tr(&db);
    fb::Query q(&tr, QStringLiteral("select count(*) from Quest"));
    q.execute();
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    // The query is closed before the commit ends the transaction it runs in.
    q.close();
    tr.commit();
    return n;
}

QByteArray compositionText(composition::Docs docs)
{
    return positional(composition::compositionSql(docs));
}

} // namespace bench
