#pragma once

// The texts a user types into a number field, under the Russian and the C locale, and what each
// must give: the value stored, or a refusal that keeps the text.

#include <QLocale>
#include <QString>
#include <QTest>

#include <functional>

namespace testsupport {

// Columns "localeName", "text", "reads", "value", after the columns a suite adds of its own.
inline void addTypedNumberColumns()
{
    QTest::addColumn<QString>("localeName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<double>("value");
}

// One row per locale and text, named prefix + locale + text; `own` streams the suite's columns.
inline void addTypedNumberRows(const QString &prefix, const std::function<void(QTestData &)> &own)
{
    struct Typed {
        const char *text;
        bool reads;
        double value;
    };
    const Typed cases[] = {{"0.5", true, 0.5},  {"0,5", true, 0.5},    {"1e-1", true, 0.1}, {" 2,5 ", true, 2.5},
                           {"abc", false, 0.0}, {"1.2.3", false, 0.0}, {",", false, 0.0}};
    for (const char *locale : {"ru_RU", "C"}) {
        for (const Typed &c : cases) {
            const QString name = prefix + QLatin1String(locale) + QLatin1Char(' ') + QLatin1Char('[')
                                 + QLatin1String(c.text) + QLatin1Char(']');
            QTestData &row = QTest::newRow(qPrintable(name));
            own(row);
            row << QString::fromLatin1(locale) << QString::fromLatin1(c.text) << c.reads << c.value;
        }
    }
}

// The program's locale for one case; the one before comes back at the end of the scope.
class LocaleScope {
public:
    explicit LocaleScope(const QString &name)
    {
        QLocale::setDefault(name == QLatin1String("C") ? QLocale::c() : QLocale(name));
    }
    ~LocaleScope() { QLocale::setDefault(m_before); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;

private:
    QLocale m_before;
};

} // namespace testsupport
