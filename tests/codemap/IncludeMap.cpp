/*
 * Checks the quoted includes of a source tree against its layers and link targets. The constructor
 * fills three tables: the owner of each source and the links of each target come from the build's
 * text, the includes of each file from disk. After that they stay unchanged; violations() walks
 * the includes, uses libraryOf() and closure() to see whether a link covers each one, and appends
 * what circles() finds. The tables fit together because files are keyed throughout by their path
 * relative to m_root.
 */
#include "IncludeMap.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

// The common and program rules know a program only by this list; an include into another top
// folder passes both.
const QStringList kPrograms{QStringLiteral("content"), QStringLiteral("testing"), QStringLiteral("learning"),
                            QStringLiteral("dbadmin")};

QString topOf(const QString &file)
{
    return file.section(QLatin1Char('/'), 0, 0);
}

// The added slash keeps platform/widgets/gridx/A.h from counting as under platform/widgets/grid.
bool under(const QString &file, const QString &folder)
{
    return file.startsWith(folder + QLatin1Char('/'));
}

} // namespace

IncludeMap::IncludeMap(const QString &srcRoot, const QString &targets) : m_root(QDir(srcRoot).absolutePath())
{
    readTargets(targets);
    readFiles();
}

// Keeps the last target and dir seen, so those lines must come before the sources and links they
// apply to.
void IncludeMap::readTargets(const QString &text)
{
    QString target;
    QString dir;
    const QDir root(m_root);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        const QString value = line.section(QLatin1Char(' '), 1);
        if (key == QLatin1String("target")) {
            target = value;
            // Entered before its links are known, since closure() skips a name without an entry as
            // not part of the tree.
            m_links.insert(target, {});
        } else if (key == QLatin1String("dir")) {
            dir = value;
        } else if (key == QLatin1String("sources")) {
            for (const QString &s : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString path = QFileInfo(s).isAbsolute() ? s : dir + QLatin1Char('/') + s;
                const QString rel = root.relativeFilePath(QFileInfo(path).absoluteFilePath());
                // A source outside the root comes out as ../something and gets no owner.
                if (!rel.startsWith(QLatin1String("..")))
                    m_owner.insert(rel, target);
            }
        } else if (key == QLatin1String("links")) {
            m_links[target] = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        }
    }
}

void IncludeMap::readFiles()
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    const QDir root(m_root);
    QDirIterator it(m_root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList found;
        while (!f.atEnd()) {
            const QRegularExpressionMatch m = include.match(QString::fromUtf8(f.readLine()));
            if (!m.hasMatch())
                continue;
            // An include found nowhere in the tree drops out here, so no rule is applied to it.
            const QString target = resolve(rel, m.captured(1));
            if (!target.isEmpty())
                found << target;
        }
        // Stored even when empty: the keys are the list of files that violations() and circles()
        // go through.
        m_includes.insert(rel, found);
    }
}

// As the compiler looks: beside the file, then the two include roots.
QString IncludeMap::resolve(const QString &from, const QString &include) const
{
    const QString dir = QFileInfo(from).path();
    // From platform/app/App.cpp, "app/App.h" is tried as platform/app/app/App.h, then app/App.h,
    // then platform/app/App.h; the first that exists wins.
    for (const QString &base : {dir == QLatin1String(".") ? QString() : dir, QString(), QStringLiteral("platform")}) {
        // Folding ../ away gives a file the same key however the include spells it.
        const QString rel = QDir::cleanPath(base.isEmpty() ? include : base + QLatin1Char('/') + include);
        if (!rel.startsWith(QLatin1String("..")) && QFileInfo(m_root + QLatin1Char('/') + rel).isFile())
            return rel;
    }
    return QString();
}

// A source's own target; a header goes with its unit, else with the units of its folder.
QString IncludeMap::libraryOf(const QString &file) const
{
    if (m_owner.contains(file))
        return m_owner.value(file);
    const QFileInfo info(file);
    const QString unit = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".cpp");
    if (m_owner.contains(unit))
        return m_owner.value(unit);
    // Counts each target's sources directly in this folder. The largest count wins; with no
    // sources there the name stays empty, which turns the link rule off in violations().
    QHash<QString, int> votes;
    for (auto it = m_owner.cbegin(); it != m_owner.cend(); ++it)
        if (QFileInfo(it.key()).path() == info.path())
            ++votes[it.value()];
    QString best;
    for (auto it = votes.cbegin(); it != votes.cend(); ++it)
        if (best.isEmpty() || it.value() > votes.value(best))
            best = it.key();
    return best;
}

// The target itself and all it reaches through links. The seen set also ends the walk when targets
// link each other.
QSet<QString> IncludeMap::closure(const QString &target) const
{
    QSet<QString> seen{target};
    QStringList todo{target};
    while (!todo.isEmpty())
        for (const QString &dep : m_links.value(todo.takeLast()))
            if (m_links.contains(dep) && !seen.contains(dep)) {
                seen.insert(dep);
                todo << dep;
            }
    return seen;
}

QStringList IncludeMap::circles() const
{
    QStringList out;
    QHash<QString, int> state; // 1: on the path, 2: done
    QStringList path;
    // Depth-first walk: meeting a file still on the path closes a circle. With the path a, b, c
    // and c including b, the report is "b -> c -> b".
    std::function<void(const QString &)> visit = [&](const QString &file) {
        state[file] = 1;
        path << file;
        for (const QString &next : m_includes.value(file)) {
            if (state.value(next) == 1)
                out << QStringLiteral("circle: ") + path.mid(path.indexOf(next)).join(QStringLiteral(" -> "))
                           + QStringLiteral(" -> ") + next;
            else if (state.value(next) == 0)
                visit(next);
        }
        path.removeLast();
        state[file] = 2;
    };
    // Hash order is not fixed; sorting keeps the reports in a steady order.
    QStringList files = m_includes.keys();
    files.sort();
    for (const QString &f : files)
        if (state.value(f) == 0)
            visit(f);
    return out;
}

QStringList IncludeMap::violations() const
{
    QStringList out;
    QStringList files = m_includes.keys();
    files.sort();
    for (const QString &file : files) {
        const QString top = topOf(file);
        const QString lib = libraryOf(file);
        const QSet<QString> usable = lib.isEmpty() ? QSet<QString>() : closure(lib);
        for (const QString &inc : m_includes.value(file)) {
            const QString incTop = topOf(inc);
            const QString edge = file + QStringLiteral(" -> ") + inc;
            // The checks are independent, so one include can be reported under several rules.
            if (top == QLatin1String("platform") && incTop != QLatin1String("platform"))
                out << QStringLiteral("platform: ") + edge;
            if (top == QLatin1String("common") && kPrograms.contains(incTop))
                out << QStringLiteral("common: ") + edge;
            if (kPrograms.contains(top) && kPrograms.contains(incTop) && incTop != top)
                out << QStringLiteral("program: ") + edge;
            if (under(inc, QStringLiteral("platform/widgets/grid")) && !under(file, QStringLiteral("platform/widgets")))
                out << QStringLiteral("grid: ") + edge;
            const QString incLib = libraryOf(inc);
            // closure() contains lib itself, so includes within one library pass.
            if (!lib.isEmpty() && !incLib.isEmpty() && !usable.contains(incLib))
                out << QStringLiteral("link: ") + edge + QStringLiteral(" (") + lib + QStringLiteral(" does not link ")
                           + incLib + QLatin1Char(')');
        }
    }
    return out + circles();
}
