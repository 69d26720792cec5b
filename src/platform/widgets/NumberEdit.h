#pragma once

#include <QLineEdit>
#include <QVariant>

#include <optional>

// A line edit for one number of a row. A fractional number takes every character typed and reads
// "," and "." alike in every locale (readTypedNumber); an integer takes digits and a sign only.
// Each text typed that reads as a number is given out by `typed`; a text that does not stays as
// typed, and check() refuses it when the row is stored.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Kind { Fractional, Integer };
    explicit NumberEdit(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isInteger() const { return m_kind == Kind::Integer; }
    // The field's caption, named by the refusal.
    void setCaption(const QString &caption) { m_caption = caption; }
    const QString &caption() const { return m_caption; }

    // The value of the text: NULL for an empty text, nothing when it does not read as a number.
    std::optional<QVariant> value() const;
    // Shows a value of the row in the program's locale. While the row is being edited, a text the
    // user typed for this value stays as typed, and so does one not read yet while the row still
    // holds the value it had.
    void showValue(const QVariant &value, bool editing);
    // Throws fb::ClientError naming the caption when the text does not read as a number; the
    // focus is then in this edit.
    void check();

signals:
    void typed(const QVariant &value);

private:
    void edited();

    Kind m_kind;
    QString m_caption;
    QVariant m_value; // what the row holds as far as this edit knows: shown or typed
};
