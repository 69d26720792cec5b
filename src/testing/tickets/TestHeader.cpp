/*
 * Drives the person, regulation and date widgets of a test form and computes the next testing
 * date. The choosers leave their result in m_choice, and the labels are filled from there. Edits
 * by the user and assignments by code raise the same Qt signals, so m_assigning tells them apart
 * and m_autoNextDate records whether the date is still computed.
 */
#include "testing/tickets/TestHeader.h"

#include "common/frame/SharedState.h"
#include "testing/PersList.h"
#include "testing/TestTypeList.h"
#include "widgets/DataGrid.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPushButton>

#include <cmath>

QDateTime CalcNextDateTime(const QDateTime &date, double years)
{
    // modf splits off the fraction to pick the branch: 3.0 counts calendar years, while 0.5 gives
    // 182.5 days, rounded to 182, less one, so 181 days.
    double whole = 0;
    QDate next;
    if (std::modf(years, &whole) == 0.0) {
        // QDate::addYears turns 29 February into 28 February in a common year.
        next = date.date().addDays(-1).addYears(int(whole));
    } else {
        // nearbyint rounds a half to the even neighbour in the default rounding mode.
        next = date.date().addDays(qint64(std::nearbyint(365.0 * years)) - 1);
    }
    // Moving back, not forward, keeps the result from falling later than the computed day.
    if (next.dayOfWeek() == Qt::Saturday)
        next = next.addDays(-1);
    else if (next.dayOfWeek() == Qt::Sunday)
        next = next.addDays(-2);
    return QDateTime(next, date.time());
}

QDateTimeEdit *makeDateField(const QString &name, QWidget *parent)
{
    auto *field = new QDateTimeEdit(parent);
    field->setObjectName(name);
    field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    field->setCalendarPopup(true);
    return field;
}

TestHeader::TestHeader(const Tdm &dataModule, TestChoice &choice, QWidget *form, const Fields &fields)
    : QObject(form), m_choice(choice), m_dm(dataModule), m_form(form), m_f(fields)
{
    m_f.nextCaption->hide();
    m_f.nextDate->hide();
    connect(m_f.date, &QDateTimeEdit::dateTimeChanged, this, &TestHeader::dateChanged);
    connect(m_f.nextDate, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_assigning)
            m_autoNextDate = false;
    });
    // The signals are already connected, so the flag stops dateChanged from reacting to this first
    // value; the three-year default is set once below.
    m_assigning = true;
    m_f.date->setDateTime(QDateTime::currentDateTime());
    m_assigning = false;
    setNextDate(CalcNextDateTime(m_f.date->dateTime(), 3));
}

void TestHeader::setNextDate(const QDateTime &value)
{
    // setDateTime emits its signal before returning. Without the flag, the lambda would take this
    // for a user's edit and stop the automatic date.
    m_assigning = true;
    m_f.nextDate->setDateTime(value);
    m_assigning = false;
}

void TestHeader::dateChanged()
{
    if (m_assigning || !m_autoNextDate)
        return;
    // Until a regulation is chosen, the term is the same three years the constructor uses.
    setNextDate(CalcNextDateTime(m_f.date->dateTime(), m_choice.CurTestCode > 0 ? m_choice.CurNextDateYears : 3));
}

void TestHeader::showChoice()
{
    if (m_choice.CurTestCode > 0) {
        m_f.title->setText(m_choice.CurTestName);
        setNextDate(CalcNextDateTime(m_f.date->dateTime(), m_choice.CurNextDateYears));
    }
    if (m_choice.CurPersCode > 0) {
        m_f.fio->setText(m_choice.CurFio);
        m_f.firm->setText(m_choice.CurFirmName);
        m_f.post->setText(m_choice.CurPostName);
    }
}

void TestHeader::choosePerson()
{
    // Datasets of this layer do not connect their base themselves.
    if (!(connectionHost && connectionHost->needBase(DbKind::Person)))
        return;
    listFor(fmPersList, ListMode::Choose, m_dm, m_choice, m_form)->showModal();
    // The code in the choice decides, not the dialog's result, so the labels stay as they are
    // while no person is set.
    if (m_choice.CurPersCode <= 0)
        return;
    m_f.fio->setText(m_choice.CurFio);
    m_f.firm->setText(m_choice.CurFirmName);
    m_f.post->setText(m_choice.CurPostName);
}

void TestHeader::chooseRegulation()
{
    if (!(connectionHost && connectionHost->needBase(DbKind::BTZ)))
        return;
    listFor(fmTestTypeList, ListMode::Choose, m_dm, m_choice, m_form)->showModal();
    if (m_choice.CurTestCode < 1)
        return;
    m_f.title->setText(m_choice.CurTestName);
    m_f.nextCaption->setVisible(m_choice.CurShowNextDate);
    m_f.nextDate->setVisible(m_choice.CurShowNextDate);
    // Without a recorded next date the pair is hidden and its value stays untouched.
    if (m_choice.CurShowNextDate)
        setNextDate(CalcNextDateTime(m_f.date->dateTime(), m_choice.CurNextDateYears));
}
