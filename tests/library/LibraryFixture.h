#pragma once

// A small document library in a temporary folder: the library folder has a Cyrillic name, a
// subfolder "sub" with a long document carrying anchors, a Cyrillic subfolder with its
// "Index.htm", pages for the history, documents in both encodings, and next to the library
// (outside it) a page and a picture that no library link may reach.

#include "common/frame/SharedState.h"
#include "fb/Win1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

class LibraryFixture {
public:
    LibraryFixture()
    {
        m_root = QDir::cleanPath(m_dir.path());
        m_lib = m_root + QStringLiteral("/Библиотека");
        QDir().mkpath(m_lib + QStringLiteral("/sub"));
        QDir().mkpath(m_lib + QStringLiteral("/Раздел"));
        QDir().mkpath(m_lib + QStringLiteral("/h"));
        QDir().mkpath(m_lib + QStringLiteral("/enc"));

        write(QStringLiteral("outside.htm"), utf8Page(QStringLiteral("Секрет снаружи")), m_root);
        writeBytes(m_root + QStringLiteral("/outside.png"), png(Qt::red));

        write(QStringLiteral("katalog.htm"),
              utf8Page(QStringLiteral("Каталог библиотеки"),
                       QStringLiteral("<p><a href=\"sub/doc.htm#p2\">Документ</a></p>"
                                      "<p><a href=\"Раздел/Index.htm\">Раздел</a></p>")));
        write(QStringLiteral("sub/doc.htm"),
              longDocument(QStringLiteral("Документ первый"), m_root + QStringLiteral("/outside.png")));
        writeBytes(m_lib + QStringLiteral("/sub/pic.png"), png(Qt::green));
        write(QStringLiteral("sub/Index.htm"), utf8Page(QStringLiteral("Оглавление sub")));
        write(QStringLiteral("Раздел/Index.htm"), utf8Page(QStringLiteral("Оглавление раздела")));
        write(QStringLiteral("Раздел/page.htm"), utf8Page(QStringLiteral("Страница раздела")));
        for (int i = 1; i <= 7; ++i)
            write(QStringLiteral("h/page%1.htm").arg(i), utf8Page(QStringLiteral("Страница %1").arg(i)));
        // Anchors in an order that is not alphabetical: the picker lists them as the document has them.
        write(QStringLiteral("anchors.htm"),
              utf8Page(QStringLiteral("Разделы"), QStringLiteral("<h1><a name=\"z1\"></a>Первый</h1><p>текст</p>"
                                                                 "<h2 id=\"a2\">Второй</h2><p>текст</p>"
                                                                 "<p><a name=\"m3\">Третий</a></p>")));
        // A link inside the folder that leads out of it.
        QFile::link(m_root + QStringLiteral("/outside.htm"), m_lib + QStringLiteral("/escape.htm"));

        const QString sample = QStringLiteral("Проверка кодировки: съешь ещё этих мягких булок");
        writeBytes(m_lib + QStringLiteral("/enc/utf8meta.htm"),
                   (QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><p>") + sample
                    + QStringLiteral("</p></body></html>"))
                       .toUtf8());
        writeBytes(m_lib + QStringLiteral("/enc/utf8plain.htm"),
                   (QStringLiteral("<html><body><p>") + sample + QStringLiteral("</p></body></html>")).toUtf8());
        writeBytes(m_lib + QStringLiteral("/enc/cp1251meta.htm"),
                   fb::toWin1251(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" "
                                                "content=\"text/html; charset=windows-1251\"></head><body><p>")
                                 + sample + QStringLiteral("</p></body></html>")));
        writeBytes(m_lib + QStringLiteral("/enc/cp1251plain.htm"),
                   fb::toWin1251(QStringLiteral("<html><body><p>") + sample + QStringLiteral("</p></body></html>")));
        m_sample = sample;

        use();
    }

    // Makes this library the program's library.
    void use() const
    {
        moduleState.LibraryKatalog = m_lib + QStringLiteral("/katalog.htm");
        moduleState.LibraryDir = m_lib + QLatin1Char('/');
    }

    bool isValid() const { return m_dir.isValid(); }
    const QString &root() const { return m_root; }   // the folder around the library
    const QString &library() const { return m_lib; } // the library folder, without "/"
    QString file(const QString &relative) const { return m_lib + QLatin1Char('/') + relative; }
    const QString &sample() const { return m_sample; }

    void write(const QString &relative, const QString &html, const QString &base = QString()) const
    {
        writeBytes((base.isEmpty() ? m_lib : base) + QLatin1Char('/') + relative, html.toUtf8());
    }

    static void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

    static QString utf8Page(const QString &title, const QString &body = QString())
    {
        return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + title
               + QStringLiteral("</title></head><body><h1>") + title + QStringLiteral("</h1>") + body
               + QStringLiteral("</body></html>");
    }

    // Enough text between the anchors that going to one scrolls the view.
    static QString longDocument(const QString &title, const QString &absoluteOutside)
    {
        QString body;
        for (int part = 1; part <= 3; ++part) {
            body += QStringLiteral("<h2><a name=\"p%1\"></a>Часть %1</h2>").arg(part);
            for (int i = 0; i < 60; ++i)
                body += QStringLiteral("<p>Строка %1 части %2.</p>").arg(i).arg(part);
        }
        // One picture of the library, and two outside it: relative and absolute.
        body += QStringLiteral("<p><img src=\"pic.png\"><img src=\"../../outside.png\"><img src=\"")
                + QUrl::fromLocalFile(absoluteOutside).toString() + QStringLiteral("\"></p>")
                + QStringLiteral("<p><a href=\"../../outside.htm\">Наружу</a> <a href=\"#p1\">К началу</a> "
                                 "<a href=\"../Раздел/page.htm\">Соседний раздел</a></p>");
        return utf8Page(title, body);
    }

    static QByteArray png(Qt::GlobalColor color, int size = 8)
    {
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
    QString m_lib;
    QString m_sample;
};
