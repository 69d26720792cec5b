// The layers and libraries of the code map, read off every include of the tree: the tree as it
// stands keeps them, and each kind of break planted in a small tree is found.
#include "IncludeMap.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty text, so the caller has to check for content it
// expects.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The folder is made first because opening a file for writing does not create it. Zero bytes
// written is still success, as for an empty text.
bool write(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A tree of one unit per library, each linking the one below: fb <- app <- widgets <- common <-
// the two programs; widgets has a part in grid/.
const QStringList kUnits{
    "platform/fb/Db", "platform/app/App", "platform/widgets/Grid", "platform/widgets/grid/Part", "common/frame/Frame",
    "content/Main",   "testing/Run"};

// Writes the line format that IncludeMap reads, with absolute source paths. Names such as
// Qt6::Core have no target line here, so the map leaves them out when it follows links.
QString targetsOf(const QString &root)
{
    auto target = [&root](const QString &name, const QStringList &sources, const QString &links) {
        QStringList abs;
        for (const QString &s : sources)
            abs << root + QLatin1Char('/') + s + QStringLiteral(".cpp");
        // One arg() call with all four values fills the places in a single pass, so a percent sign
        // in the temporary path is not taken for a place marker.
        return QStringLiteral("target %1\ndir %2\nsources %3\nlinks %4\n").arg(name, root, abs.join(';'), links);
    };
    return target("velt_fb", {"platform/fb/Db"}, "Qt6::Core") + target("velt_app", {"platform/app/App"}, "velt_fb")
           + target("velt_widgets", {"platform/widgets/Grid", "platform/widgets/grid/Part"}, "velt_app")
           + target("velt_common", {"common/frame/Frame"}, "velt_widgets;Qt6::Widgets")
           + target("velt_content_units", {"content/Main"}, "velt_common")
           + target("velt_testing_units", {"testing/Run"}, "velt_common");
}

} // namespace

class TestCodeMap : public QObject {
    Q_OBJECT

private slots:
    void treeKeepsTheMap();
    void plantedBreak_data();
    void plantedBreak();
};

void TestCodeMap::treeKeepsTheMap()
{
    const QString targets = readAll(QStringLiteral(VELT_TARGETS_FILE));
    // Without this, an unreadable or empty targets file would leave no file with an owner, and the
    // link rule would pass without checking anything.
    QVERIFY(targets.contains(QLatin1String("target velt_fb")));
    const QStringList found =
        IncludeMap(qEnvironmentVariable("VELT_SOURCE_DIR") + QStringLiteral("/src"), targets).violations();
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// Each row adds one include to one file of the small tree. Paths such as widgets/Grid.h resolve
// through the platform root. A row may break more than its named rule: testing/Run.cpp including
// content/Main.h is also a link break, as neither program links the other.
void TestCodeMap::plantedBreak_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("rule"); // empty: none
    QTest::newRow("a unit and its header") << "platform/app/App.cpp"
                                           << "app/App.h"
                                           << "";
    QTest::newRow("a library below") << "common/frame/Frame.cpp"
                                     << "widgets/Grid.h"
                                     << "";
    QTest::newRow("platform includes common") << "platform/widgets/Grid.cpp"
                                              << "common/frame/Frame.h"
                                              << "platform";
    QTest::newRow("common includes a program") << "common/frame/Frame.cpp"
                                               << "content/Main.h"
                                               << "common";
    QTest::newRow("a program includes another") << "testing/Run.cpp"
                                                << "content/Main.h"
                                                << "program";
    QTest::newRow("a grid part from outside the widgets") << "common/frame/Frame.cpp"
                                                          << "widgets/grid/Part.h"
                                                          << "grid";
    // velt_app reaches only itself and velt_fb, so a header of velt_widgets is out of its reach
    // though both lie in platform.
    QTest::newRow("a library not linked") << "platform/app/App.cpp"
                                          << "widgets/Grid.h"
                                          << "link";
    QTest::newRow("a circle of headers") << "platform/fb/Db.h"
                                         << "app/App.h"
                                         << "circle";
}

void TestCodeMap::plantedBreak()
{
    QFETCH(QString, file);
    QFETCH(QString, include);
    QFETCH(QString, rule);
    // A new folder for each row, so no planted include carries over to the next.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    for (const QString &u : kUnits) {
        const QString name = QFileInfo(u).fileName();
        QVERIFY(write(root + '/' + u + ".h", "#pragma once\n"));
        // The header is named without a folder, so it is found beside the unit.
        QVERIFY(write(root + '/' + u + ".cpp", "#include \"" + name + ".h\"\n"));
    }
    // App.h includes Db.h, so Db.h including App.h closes a circle.
    QVERIFY(write(root + "/platform/app/App.h", "#pragma once\n#include \"fb/Db.h\"\n"));
    QFile f(root + '/' + file);
    QVERIFY(f.open(QIODevice::Append));
    f.write("#include \"" + include.toUtf8() + "\"\n");
    // Closed before the map is built, so that the buffered line is on disk when the file is read.
    f.close();

    const QStringList found = IncludeMap(root, targetsOf(root)).violations();
    // A row without a rule demands no report at all, of whatever kind.
    if (rule.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
        return;
    }
    // The file may stand anywhere after the rule: the walk enters the circle at App.h, so Db.h
    // comes second in "circle: platform/app/App.h -> platform/fb/Db.h -> platform/app/App.h".
    // Escaping makes the dot in the name literal.
    const QStringList ofRule = found.filter(QRegularExpression("^" + rule + ": .*" + QRegularExpression::escape(file)));
    QVERIFY2(!ofRule.isEmpty(), qPrintable(found.join('\n')));
}

QTEST_GUILESS_MAIN(TestCodeMap)
#include "tst_codemap.moc"
