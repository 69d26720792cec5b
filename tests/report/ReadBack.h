#pragma once

// Exports read back by the Debian tools a user would have: pdftotext and pdfinfo (poppler-utils)
// and unrtf.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace readback {

inline bool haveTools()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "unrtf"})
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

inline QString rtfText(const QString &file)
{
    return run(QStringLiteral("unrtf"), {QStringLiteral("--text"), file});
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
