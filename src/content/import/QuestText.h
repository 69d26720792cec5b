#pragma once

// The question import text: semicolon-separated lines read into question and answer records,
// without widgets or a base. The first error stops the reading and names its line.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace questtext {

struct Answer {
    int line = 0;    // 1-based line it came from (a numeric question's first answer: its question's)
    int ansCode = 0; // 1, 2, 3 ... within its question
    QVariant ansText, correct, ansType, ansNumber, prec; // null where the type leaves a column empty
};

struct Question {
    int line = 0;
    int razdCode = 0, glavaCode = 0, paraCode = 0, questType = 0;
    QString questText;
    QString helpFile;
    QVector<Answer> answers;
};

struct Error {
    enum Kind { None, Type, Question, Answer, Unknown };
    Kind kind = None;
    int line = 0;     // 1-based
    QString lineText; // the line as the notepad holds it
    // The text of the error box.
    QString message() const;
};

struct Result {
    QVector<Question> questions;
    Error error;
    bool ok() const { return error.kind == Error::None; }
};

// Lines of the notepad's text: split at line feeds, a final line feed starting no new line.
QStringList splitLines(const QString &text);
// Characters before line `index` (0-based) in the text the lines came from.
int lineStart(const QStringList &lines, int index);
// A loaded file: UTF-8 with a leading byte-order mark dropped and CR LF and CR made LF; false
// when the bytes are not valid UTF-8.
bool decodeFile(const QByteArray &bytes, QString *text);

QStringList splitFields(const QString &line);
// Optional sign and decimal digits within 32 bits, spaces around allowed.
bool readWhole(const QString &field, int *value);
// The same with at most one decimal comma and digits on at least one side of it.
bool readFraction(const QString &field, double *value);

Result parse(const QStringList &lines);

} // namespace questtext
