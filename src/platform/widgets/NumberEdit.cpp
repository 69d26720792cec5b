/*
 * Turns the text of a line edit into a number and back. Typing runs edited(), which parses through
 * value(), keeps the result in m_value and emits typed; showValue() brings the row's value in, and
 * check() refuses a text that value() cannot read.
 */
#include "widgets/NumberEdit.h"

#include "data/TypedNumber.h"
#include "fb/Errors.h"

#include <QIntValidator>
#include <QLocale>

namespace {

// The program's locale without group separators, so a shown integer reads back as typed.
QLocale integerLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

bool sameNumber(const QVariant &a, const QVariant &b)
{
    // NULL equals only NULL, not 0.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toDouble() == b.toDouble();
}

} // namespace

NumberEdit::NumberEdit(Kind kind, QWidget *parent) : QLineEdit(parent), m_kind(kind)
{
    if (kind == Kind::Integer) {
        auto *v = new QIntValidator(this);
        v->setLocale(integerLocale());
        setValidator(v);
    }
    // textEdited comes from the user's typing only, so the setText in showValue() does not come
    // back as a typed value.
    connect(this, &QLineEdit::textEdited, this, &NumberEdit::edited);
}

std::optional<QVariant> NumberEdit::value() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return QVariant();
    if (m_kind == Kind::Integer) {
        bool ok = false;
        const int v = integerLocale().toInt(t, &ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    const std::optional<double> v = readTypedNumber(t);
    return v ? std::optional<QVariant>(*v) : std::nullopt;
}

void NumberEdit::showValue(const QVariant &value, bool editing)
{
    if (editing && isModified()) {
        const std::optional<QVariant> mine = this->value();
        // A typed "1,50" reads as 1.5, so when the row shows 1.5 again the text is not rewritten
        // under the cursor; for an unreadable text m_value is compared instead.
        if (sameNumber(mine ? *mine : m_value, value)) {
            m_value = value;
            return;
        }
    }
    m_value = value;
    QString t;
    if (!value.isNull())
        t = m_kind == Kind::Integer ? integerLocale().toString(value.toLongLong()) : typedNumberText(value.toDouble());
    if (text() != t)
        setText(t);
    // Needed when the text was already right: setText, which clears the flag itself, was then
    // skipped.
    setModified(false);
}

void NumberEdit::check()
{
    if (value())
        return;
    setFocus();
    throw fb::Refusal(unreadableNumberText(text(), m_caption));
}

void NumberEdit::edited()
{
    const std::optional<QVariant> v = value();
    if (!v)
        return; // still being typed, or to be refused when the row is stored
    m_value = *v;
    emit typed(*v);
}
