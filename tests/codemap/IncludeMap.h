#pragma once

// The includes of a source tree against the code map: which layer, program and library each
// file belongs to, and every include that breaks a rule.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class IncludeMap {
public:
    // srcRoot: the folder holding platform/, common/ and the programs; targets: what the build
    // writes of each target ("target", "dir", "sources", "links" lines).
    IncludeMap(const QString &srcRoot, const QString &targets);

    // "rule: file -> included" for each break; rule is platform, common, program, grid,
    // circle or link.
    QStringList violations() const;

private:
    void readTargets(const QString &text);
    void readFiles();
    QString resolve(const QString &from, const QString &include) const;
    QString libraryOf(const QString &file) const;
    QSet<QString> closure(const QString &target) const;
    QStringList circles() const;

    QString m_root;
    QHash<QString, QStringList> m_links;    // target -> the targets it links
    QHash<QString, QString> m_owner;        // file -> the target it is a source of
    QHash<QString, QStringList> m_includes; // file -> the files of the tree it includes
};
