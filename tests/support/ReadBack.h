#pragma once

// Exports read back by the Debian tools a user would have: pdftotext and pdfinfo (poppler-utils)
// and unrtf.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace readback {

inline bool haveTools()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts", "unrtf"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF, its lines in reading order, with the page breaks as form feeds.
inline QString pdfText(const QString &file, bool layout = false)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (layout)
        args << QStringLiteral("-layout");
    return run(QStringLiteral("pdftotext"), args << file << QStringLiteral("-"));
}

inline QString pdfInfo(const QString &file)
{
    return run(QStringLiteral("pdfinfo"), {file});
}

// unrtf's text output prints a character it cannot show in one byte through "unisymbol_print",
// which Debian's text settings leave empty (it then prints the low byte). Our copy of its
// settings in configDir prints numeric references, decoded here.
inline bool makeUnrtfConfig(const QString &configDir)
{
    if (!QDir().mkpath(configDir))
        return false;
    const QDir shipped(QStringLiteral("/usr/share/unrtf"));
    for (const QString &name : shipped.entryList(QDir::Files)) {
        QFile::remove(configDir + QLatin1Char('/') + name);
        if (!QFile::copy(shipped.filePath(name), configDir + QLatin1Char('/') + name))
            return false;
    }
    QFile conf(configDir + QStringLiteral("/text.conf"));
    return conf.open(QIODevice::Append) && conf.write("unisymbol_print\n\t&#%;\n") > 0;
}

inline QString rtfText(const QString &file, const QString &configDir)
{
    const QString text =
        run(QStringLiteral("unrtf"), {QStringLiteral("-P"), configDir, QStringLiteral("--text"), file});
    static const QRegularExpression ref(QStringLiteral("&#(\\d+);"));
    QString out;
    int at = 0;
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at) + QChar(m.captured(1).toInt());
        at = m.capturedEnd();
    }
    out += text.mid(at);
    // unrtf's heading
    out.remove(QRegularExpression(QStringLiteral("^###[^\n]*\n"), QRegularExpression::MultilineOption));
    out.remove(QRegularExpression(QStringLiteral("^-----------------\n"), QRegularExpression::MultilineOption));
    return out;
}

// The text of an HTML export: tags dropped, line breaks where paragraphs, rows and cells end,
// entities decoded.
inline QString htmlText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString html = QString::fromUtf8(f.readAll());
    html.remove(QRegularExpression(QStringLiteral("<head>.*</head>"), QRegularExpression::DotMatchesEverythingOption));
    html.remove(QLatin1Char('\n'));
    html.replace(QRegularExpression(QStringLiteral("</(p|tr)>|<br>")), QStringLiteral("\n"));
    html.replace(QRegularExpression(QStringLiteral("</td>")), QStringLiteral(" "));
    // Columns between tab stops are boxes side by side: a space between them.
    html.replace(QRegularExpression(QStringLiteral("(<span style=\"display:inline-block)")), QStringLiteral(" \\1"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QLatin1String("&lt;"), QLatin1String("<"));
    html.replace(QLatin1String("&gt;"), QLatin1String(">"));
    html.replace(QLatin1String("&quot;"), QLatin1String("\""));
    html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    html.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return html;
}

// The non-empty lines of a text, trimmed, runs of spaces inside a line kept.
inline QStringList lines(const QString &text)
{
    QStringList out;
    for (QString line : text.split(QRegularExpression(QStringLiteral("[\n\f]")))) {
        line = line.trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// Words of a text separated by single spaces, for comparing layouts that place words apart.
inline QString words(const QString &text)
{
    return text.simplified();
}

} // namespace readback
